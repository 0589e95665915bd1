#pragma once
// The full vehicle editor's names its files share (inveditor*.cpp, one file a
// tab); no other screen includes this.
#include <QString>

namespace inveditor {

inline const QString kFormName = QStringLiteral("frmInvEditor");
inline constexpr char kModule[] = "INVEDITOR.FRM";

} // namespace inveditor
