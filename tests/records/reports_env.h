#pragma once
// The report, billing and follow-up screens on the sample company: the
// master-data environment plus reports written to PDF files of a temporary
// folder instead of a printer.
#include "platform/report/engine.h"
#include "platform/report/preview.h"
#include "reportpages.h"
#include "sysdata_env.h"

#include <QDir>
#include <QTemporaryDir>

namespace recordstest {

class ReportsEnv : public SysDataEnv {
protected:
    void SetUp() override
    {
        SysDataEnv::SetUp();
        lm::report::setPdfFallbackFolder(out.path());
        lm::report::setPrinterProbe([] { return false; });
        lm::Form<frmInfo>(); // the active company: the sample company 0
    }
    void TearDown() override
    {
        lm::report::setPrinterProbe(nullptr);
        lm::report::setPdfFallbackFolder({});
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<lm::report::ReportPreview*>(w))
                w->close();
        SysDataEnv::TearDown();
    }

    // The PDF files written so far, oldest first.
    QStringList printed() const
    {
        QStringList files;
        for (const QString& f : QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed))
            files << QDir(out.path()).filePath(f);
        return files;
    }

    // The text of the one new PDF written by `run`; the printer's notice is answered.
    QString printOne(const std::function<void()>& run)
    {
        const QStringList before = printed();
        prompts.answer(lm::vbOK);
        run();
        QStringList added;
        for (const QString& f : printed())
            if (!before.contains(f))
                added << f;
        if (added.size() != 1) {
            ADD_FAILURE() << "expected one new PDF, found " << added.size();
            return {};
        }
        lastPdf = added.first();
        return reporttest::PdfPages(lastPdf).join(QLatin1Char('\n'));
    }

    QTemporaryDir out;
    QString lastPdf;
};

} // namespace recordstest
