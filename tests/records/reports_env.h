#pragma once
// The report, billing and follow-up screens on the sample company: the
// master-data environment plus reports written to PDF files of a temporary
// folder instead of a printer.
#include "pdfcapture.h"
#include "sysdata_env.h"

namespace recordstest {

class ReportsEnv : public SysDataEnv {
protected:
    void SetUp() override
    {
        SysDataEnv::SetUp();
        pdf.install();
        lm::Form<frmInfo>(); // the active company: the sample company 0
    }
    void TearDown() override
    {
        pdf.remove();
        SysDataEnv::TearDown();
    }

    QStringList printed() const { return pdf.printed(); }
    QString printOne(const std::function<void()>& run) { return pdf.printOne(prompts, run); }

    lmtest::PdfCapture pdf;
};

} // namespace recordstest
