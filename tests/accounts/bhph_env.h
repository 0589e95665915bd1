#pragma once
// The in-house accounts list on the sample company: deal 900 of accounts_env.h
// and sample deals financed by the in-house lender (vendor 20) with accounts
// in every state — 4 paid in full, 6 (pending) repossessed, 9 (pending)
// written off, 10 without an account row — and deal 901 of "O'NEIL" on stock
// "50%X". Company 1's deal 902 is in house too and never listed. Reports are
// written to PDF files of a temporary folder instead of a printer.
#include "accounts_env.h"
#include "pdfcapture.h"

namespace acctest {

class BHPHEnv : public AccountsEnv {
protected:
    void SetUp() override
    {
        AccountsEnv::SetUp();
        pdf.install();
        main->execute("Update [DealInfo] Set [Bank_ID] = 20, [Buyer_LName] = 'ANDERSON' Where [Deal_Number] = 900");
        main->execute("Update [DealInfo] Set [Bank_ID] = 20 Where [Co_Link] = 0 And [Deal_Number] In (4, 6, 9, 10)");
        main->execute("Insert Into [BHPH_Accounts] ([Deal#], [Buyer 1 ID], [Account Status]) Values "
                      "(4, 4, 1), (6, 6, 2), (9, 9, 3)");
        main->execute("Insert Into [DealInfo] ([Co_Link], [Deal_Number], [Pending], [DeliveryDate], [Stock#], [Bank_ID], "
                      "[Buyer_LName], [Payment]) Values (0, 901, 0, '2026-01-10', '50%X', 20, 'O''NEIL', 199), "
                      "(1, 902, 0, '2026-01-10', '1001', 20, 'ANDERSON', 250)");
        main->execute("Insert Into [BHPH_Accounts] ([Deal#], [Account Status]) Values (901, 0), (902, 0)");
    }
    void TearDown() override
    {
        pdf.remove();
        AccountsEnv::TearDown();
    }

    QStringList printed() const { return pdf.printed(); }
    QString printOne(const std::function<void()>& run) { return pdf.printOne(prompts, run); }

    lmtest::PdfCapture pdf;
};

} // namespace acctest
