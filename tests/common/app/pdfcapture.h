#pragma once
// Reports go to PDF files of a temporary folder instead of a printer: the
// printer probe finds none, so every "Print to Printer" writes its PDF where
// the fallback points. install() in a test's set-up, remove() in its
// tear-down (it also closes the report windows left open).
#include "platform/prompter.h"
#include "platform/report/engine.h"
#include "platform/report/preview.h"
#include "reportpages.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace lmtest {

class PdfCapture {
public:
    void install()
    {
        lm::report::setPdfFallbackFolder(out.path());
        lm::report::setPrinterProbe([] { return false; });
    }
    void remove()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<lm::report::ReportPreview*>(w))
                w->close();
        lm::report::setPrinterProbe(nullptr);
        lm::report::setPdfFallbackFolder({});
    }

    // The PDF files written so far, oldest first.
    QStringList printed() const
    {
        QStringList files;
        for (const QString& f : QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed))
            files << QDir(out.path()).filePath(f);
        return files;
    }

    // The text of the one new PDF `run` writes; the printer's notice is answered.
    QString printOne(lm::ScriptedPrompter& prompts, const std::function<void()>& run)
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

    QString lastPdf; // the file printOne read last
    QTemporaryDir out;
};

} // namespace lmtest
