/*
 * TELMORA main database: the accident statistics per group of lesion seats
 * (the same definition in every version the upgrade starts from).
 */

SET TERM ^ ;

/* Accidents of one nature per group of lesion seats, the groups being ranges
 * of seat numbers of F_SIEGEL (1-19 head and neck, 20-29 trunk, 30-49 upper
 * limbs, 50-69 lower limbs, 70-79 multiple seats, 80-99 other). One row per
 * group, in this order, with 0 when no accident matches. */
CREATE PROCEDURE STAT_ACC_SL2 (
  NOETAB CHAR(8), NATACC CHAR(2), DATEDEB DATE, DATEFIN DATE, QUI CHAR(1),
  CODEDIV CHAR(5))
RETURNS (SIEGLIB VARCHAR(40), SOMME INTEGER) AS
DECLARE VARIABLE G INTEGER;
DECLARE VARIABLE SMIN INTEGER;
DECLARE VARIABLE SMAX INTEGER;
BEGIN
  G = 1;
  WHILE (G <= 6) DO
  BEGIN
    IF (G = 1) THEN BEGIN SIEGLIB = 'Tête et cou';              SMIN = 1;  SMAX = 19; END
    IF (G = 2) THEN BEGIN SIEGLIB = 'Tronc';                    SMIN = 20; SMAX = 29; END
    IF (G = 3) THEN BEGIN SIEGLIB = 'Membres supérieurs';       SMIN = 30; SMAX = 49; END
    IF (G = 4) THEN BEGIN SIEGLIB = 'Membres inférieurs';       SMIN = 50; SMAX = 69; END
    IF (G = 5) THEN BEGIN SIEGLIB = 'Localisations multiples';  SMIN = 70; SMAX = 79; END
    IF (G = 6) THEN BEGIN SIEGLIB = 'Autres sièges';            SMIN = 80; SMAX = 99; END
    SELECT COALESCE(SUM(NB_ACC), 0)
      FROM STAT_ACC_SL1(:NOETAB, :NATACC, :DATEDEB, :DATEFIN, :QUI, :CODEDIV, :SMIN, :SMAX)
      INTO :SOMME;
    SUSPEND;
    G = G + 1;
  END
END^

SET TERM ; ^
