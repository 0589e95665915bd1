-- Rows every new set of files holds.
-- Vendor 3 (the credit life and disability broker) and vendor 20 (the dealer's own
-- in-house finance, which cannot be deleted) survive the removal of the sample data.
INSERT INTO [Vendors] ([Vend_ID], [Co_Link], [VendType], [Name], [Address], [City], [State], [ZipCode], [Phone], [Fax], [AcctNo], [GovCode], [Active], [Comment], [InsLife], [InsAH]) VALUES (3, 0, 1, 'DEALERS CREDIT LIFE & DISABILITY', '1200 Insurance Plaza', 'Jefferson City', 'MO', '65101', '(573) 555-0140', '(573) 555-0141', '', '', -1, '', 40, 40);
INSERT INTO [Vendors] ([Vend_ID], [Co_Link], [VendType], [Name], [Address], [City], [State], [ZipCode], [Phone], [Fax], [AcctNo], [GovCode], [Active], [Comment], [BnkReserve], [BnkVSI]) VALUES (20, 0, 5, 'IN-HOUSE FINANCE', '', '', '', '', '', '', '', '', -1, '', 0, 0);
-- Customers and vendors of the sample data hold IDs below 19 and 50; new ones start above.
INSERT INTO sqlite_sequence (name, seq) SELECT 'Customers', 18 WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'Customers');
UPDATE sqlite_sequence SET seq = max(seq, 49) WHERE name = 'Vendors';
-- The report catalogue of the report files we ship.
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (1, 'amort.rep', 'Amortization Schedule', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (2, 'bos.rep', 'Vehicle Purchase', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (3, 'buyguide.rep', 'Buyers Guide', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (4, 'dmvbook.rep', 'DMV Book', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (5, 'forms.rep', 'Forms & Report List', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (6, 'internal.rep', 'Repair Order', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (7, 'jkt_in.rep', 'Deal Jacket', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (8, 'keytag.rep', 'Key Tag', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (9, 'qquote.rep', 'Finance Quote', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (10, 'quote.rep', 'Finance Quote', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (11, 'quote1.rep', 'Lease Quote', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (12, 'recap.rep', 'Deal Recap', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (13, 'retldetl.rep', 'Inventory Retail Detail Report', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (14, 'selinvt.rep', 'Selected Inventory Report', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (15, 'stkcrd.rep', 'Inventory Stock Card', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (16, 'stktag.rep', 'Stock Tag', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (17, 'vehicle.rep', 'Vehicle History', 2, 0, 0);
INSERT INTO [Forms] ([Form_ID], [FileName], [MenuCaption], [Type], [TypeSub], [InActive]) VALUES (18, 'wsticker.rep', 'Retail Window Sticker', 2, 0, 0);
