#pragma once
// Texts kept inside their boxes, so a long name never runs into the column
// beside it: a number too wide for its box is set smaller, any other line is
// cut at the box's edge, and a wrapped text is broken into lines that fit.
#include "platform/report/document.h"

namespace lm::report {

// Width in inches of one line in the op's font, as a 600-dpi page sets it.
double TextWidth(const DrawOp& op, const QString& line);

// Shortens, shrinks or wraps op.text to op.rect's width.
void FitToBox(DrawOp& op);

} // namespace lm::report
