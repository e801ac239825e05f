-- The template store shipped with the application as Stikora.db.
CREATE TABLE Templates (
  ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  Name VARCHAR(50),
  Height DOUBLE,
  Width DOUBLE,
  FontSize INTEGER,
  DataFields TEXT,
  Image BLOB
);
