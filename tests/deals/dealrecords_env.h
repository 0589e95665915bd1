#pragma once
// The deal records browser, Mark Deliveries and the wholesale wizard on the
// sample company (company 0), with reports written to PDF files of a
// temporary folder instead of a printer and run-time errors recorded.
#include "core/info.h"
#include "pdfcapture.h"
#include "platform/errorkit.h"
#include "screens_env.h"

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
        pdf.install();
        lm::Form<frmInfo>(); // the active company: the sample company 0
    }
    void TearDown() override
    {
        pdf.remove();
        ScreenEnv::TearDown();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();
    }

    void exec(const QString& sql, const QVariantList& params = {}) { mainDb()->execute(sql, params); }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return mainDb()->scalar(sql, params); }

    QStringList printed() const { return pdf.printed(); }
    QString printOne(const std::function<void()>& run) { return pdf.printOne(prompts, run); }

    QStringList errors;
    lmtest::PdfCapture pdf;
};

} // namespace dealtest
