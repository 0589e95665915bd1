-- Rows every new set of files holds.
-- Vendor 3 (the credit life and disability broker) and vendor 20 (the dealer's own
-- in-house finance, which cannot be deleted) survive the removal of the sample data.
INSERT INTO [Vendors] ([Vend_ID], [Co_Link], [VendType], [Name], [Address], [City], [State], [ZipCode], [Phone], [Fax], [AcctNo], [GovCode], [Active], [Comment], [InsLife], [InsAH]) VALUES (3, 0, 1, 'DEALERS CREDIT LIFE & DISABILITY', '1200 Insurance Plaza', 'Jefferson City', 'MO', '65101', '(573) 555-0140', '(573) 555-0141', '', '', -1, '', 40, 40);
INSERT INTO [Vendors] ([Vend_ID], [Co_Link], [VendType], [Name], [Address], [City], [State], [ZipCode], [Phone], [Fax], [AcctNo], [GovCode], [Active], [Comment], [BnkReserve], [BnkVSI]) VALUES (20, 0, 5, 'IN-HOUSE FINANCE', '', '', '', '', '', '', '', '', -1, '', 0, 0);
-- Customers and vendors of the sample data hold IDs below 19 and 50; new ones start above.
INSERT INTO sqlite_sequence (name, seq) SELECT 'Customers', 18 WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'Customers');
UPDATE sqlite_sequence SET seq = max(seq, 49) WHERE name = 'Vendors';
-- The report catalogue of the report files a new set receives, under the captions the
-- catalogue gives them.
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (1, 'amort.rep', 'AMORTIZATION SCHEDULE', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (2, 'bos.rep', 'VEHICLE PURCHASE', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (3, 'buyguide.rep', 'BUYERS GUIDE (FROM INVENTORY)', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (4, 'dmvbook.rep', 'DMV BOOK (IN)', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (5, 'forms.rep', 'FORMS & REPORT LIST', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (6, 'internal.rep', 'REPAIR ORDER', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (7, 'jkt_in.rep', 'DEAL JACKET', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (8, 'keytag.rep', 'KEY TAG', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (9, 'qquote.rep', 'QUICK FINANCE QUOTE', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (10, 'quote.rep', 'FINANCE QUOTE', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (11, 'quote1.rep', 'LEASE QUOTE', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (12, 'recap.rep', 'DEAL RECAP REPORT', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (13, 'retldetl.rep', 'INVENTORY RETAIL DETAIL REPORT', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (14, 'selinvt.rep', 'SELECTED INVENTORY REPORT', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (15, 'stkcrd.rep', 'INVENTORY STOCK CARD', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (16, 'stktag.rep', 'WINDOW STOCK TAG', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (17, 'vehicle.rep', 'VEHICLE EXPENSE HISTORY', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (18, 'wsticker.rep', 'RETAIL WINDOW STICKER', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (19, 'invstock.smp', 'SAMPLE INVENTORY REPORT', 0, 4, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (20, 'psales.smp', 'SAMPLE SALES REPORT', 0, 4, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (21, 'commsmp.smp', 'SAMPLE COMMISSION REPORT', 0, 4, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (22, 'billsale.rep', 'BILL OF SALE', 1, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (23, 'Prospect.rep', 'PROSPECTING REPORT', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (31, 'equiplst.rep', 'MASTER EQUIPMENT LIST', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (60, 'actsum.rep', 'ACCOUNTS SUMMARY', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (61, 'ageall.rep', 'AGING REPORT (ALL ACCOUNTS)', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (62, 'break.rep', 'BREAK EVEN ANALYSIS', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (63, 'colall.rep', 'COLLECTION LETTERS', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (64, 'invall.rep', 'CUSTOMER INVOICES', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (65, 'pastdue.rep', 'PAST DUE ACCOUNTS', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (66, 'receive.rep', 'IN-HOUSE RECEIVABLES', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (67, 'acctdet.rep', 'ACCOUNT DETAILS', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (68, 'ageone.rep', 'CUSTOMER ACCOUNT AGING', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (69, 'colone.rep', 'CUSTOMER COLLECTION LETTER', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (70, 'coupon.rep', 'PAYMENT COUPON BOOKLET', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (71, 'invone.rep', 'CUSTOMER INVOICE', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (72, 'pmthist.rep', 'PAYMENT HISTORY', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (73, 'pmtrct.rep', 'PAYMENT RECEIPT', 2, 0, 0);
