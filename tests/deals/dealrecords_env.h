#pragma once
// The deal records browser, Mark Deliveries and the wholesale wizard on the
// sample company (company 0), with reports written to PDF files of a
// temporary folder instead of a printer and run-time errors recorded.
#include "core/info.h"
#include "platform/errorkit.h"
#include "platform/report/engine.h"
#include "platform/report/preview.h"
#include "reportpages.h"
#include "screens_env.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <functional>

namespace dealtest {

class DealRecordsEnv : public ScreenEnv {
protected:
    void SetUp() override
    {
        ScreenEnv::SetUp();
        lm::setErrorPolicy([this](const lm::RuntimeError& e) {
            errors << QStringLiteral("%1 %2").arg(e.number()).arg(e.description());
            return lm::ErrorAnswer::Leave;
        });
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
        ScreenEnv::TearDown();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();
    }

    void exec(const QString& sql, const QVariantList& params = {}) { mainDb()->execute(sql, params); }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return mainDb()->scalar(sql, params); }

    // The PDF files written so far.
    QStringList printed() const
    {
        QStringList files;
        for (const QString& f : QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files))
            files << QDir(out.path()).filePath(f);
        return files;
    }
    // The text of the one new PDF `run` writes; the printer's notice is answered.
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
        return reporttest::PdfPages(added.first()).join(QLatin1Char('\n'));
    }

    QStringList errors;
    QTemporaryDir out;
};

} // namespace dealtest
