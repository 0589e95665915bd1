-- The settings row and the quick quote of a new set.
INSERT INTO [General] ([Tasks], [ProgRuns], [CompactRuns], [PlaceScreen], [Option5], [Option6], [Label1], [Label2], [Label3], [Label4], [Label5], [Label6]) VALUES (10, 0, 0, 0, 0, 0, 'Doc Fees', 'Title Fees', 'Ucc Chrg', 'Other Fin (1)', 'Other Fin (2)', 'VSI Prem');
INSERT INTO [QQuote] ([Deal_Number], [Co_Link]) VALUES (1, 0);
