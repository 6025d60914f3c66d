/*
 * The separate history database of TELMORA version 5.1 ("tlmhisto.gdb"):
 * the visits of past school years with their reasons, liaisons, exemptions
 * and notices, and the people they concern. Dialect 1, default character set
 * WIN1252, owned by TELMORA. Only the tests build it: IniTelmora copies it
 * into the history tables of the main database and retires the file.
 *
 * PNUM numbers the history visits (the next one is max(PNUM) + 1); ANNEE is
 * the first calendar year of the visit's school year.
 */

CREATE TABLE H_PASSAG (
  PNUM      INTEGER NOT NULL,
  PERSNUM   INTEGER NOT NULL,
  PERSCAT   CHAR(1),
  PDA       DATE,
  PHA       CHAR(5),
  PHD       CHAR(5),
  PNAT      CHAR(1),
  PAU       CHAR(1),
  PSY       CHAR(60),
  PSD       CHAR(60),
  PNP       VARCHAR(255),
  POBS      CHAR(60),
  IMIFME    INTEGER,
  UAARNE    CHAR(8),
  ANNEE     CHAR(4),
  CONSTRAINT PK_H_PASSAG PRIMARY KEY (PNUM)
);
CREATE ASCENDING INDEX I_H_PERSNUM ON H_PASSAG (PERSNUM);

/* The people of the visits, as they were when the year was closed. */
CREATE TABLE H_PERS (
  PERSNUM   INTEGER NOT NULL,
  PERSNOM   CHAR(25),
  PERSPRE   CHAR(25),
  CONSTRAINT PK_H_PERS PRIMARY KEY (PERSNUM)
);

CREATE TABLE H_PASMOT (PNUM INTEGER NOT NULL, MOTTY CHAR(1), MOTID INTEGER);
CREATE ASCENDING INDEX I_H_PAMOPN ON H_PASMOT (PNUM);
CREATE TABLE H_LIAIEL (PNUM INTEGER NOT NULL, LIAIID INTEGER);
CREATE ASCENDING INDEX I_H_LIAIPN ON H_LIAIEL (PNUM);
CREATE TABLE H_DISPEL (PNUM INTEGER NOT NULL, DISPI INTEGER, DISPDF DATE, DISPDD DATE, DISPMF CHAR(2));
CREATE ASCENDING INDEX I_H_DISPPN ON H_DISPEL (PNUM);
CREATE TABLE H_PASAVI (PNUM INTEGER NOT NULL, AVISID INTEGER, RETOUR CHAR(1), RAPPEL DATE);
CREATE ASCENDING INDEX I_H_PAAVPN ON H_PASAVI (PNUM);

COMMIT;
