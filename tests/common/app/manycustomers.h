#pragma once
// More customers than one page of a customer list, on the sample company's
// eighteen (1 ANDERSON .. 18 REYES): 300 named MAYS000 .. MAYS299 (first name
// ANN), their ids 400 .. 101 against their name order, so MAYS299 is id 101
// and MAYS200 id 200; 500 ZUBER ERIC; 501 without a last name (first name
// NONAME, 1 FIRST ST, OZARK MO); 502 AAMCO without a first name (2 SECOND ST,
// NIXA MO). In name order: 501, 502, ANDERSON .. LOPEZ, the MAYS, MITCHELL ..
// REYES, ZUBER: the MAYS from MAYS242 on, MITCHELL .. REYES and ZUBER lie
// beyond the first 256 rows.
#include "platform/db/database.h"

namespace lmtest {

inline void AddManyCustomers(const lm::DatabasePtr& main)
{
    main->executeScript(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
        " INSERT INTO [Customers] ([Cust_ID], [Co_Link], [Last/CoName], [FirstName], [Address], [City], [State])"
        " SELECT 100 + i, 0, printf('MAYS%03d', 300 - i), 'ANN', i || ' MAIN ST', 'SPRINGFIELD', 'MO' FROM n;"
        "INSERT INTO [Customers] ([Cust_ID], [Co_Link], [Last/CoName], [FirstName], [Address], [City], [State]) VALUES"
        " (500, 0, 'ZUBER', 'ERIC', '9 LAST ST', 'OZARK', 'MO'), (501, 0, NULL, 'NONAME', '1 FIRST ST', 'OZARK', 'MO'),"
        " (502, 0, 'AAMCO', NULL, '2 SECOND ST', 'NIXA', 'MO');"));
}

} // namespace lmtest
