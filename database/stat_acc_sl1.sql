/*
 * TELMORA main database, version 7.0: the accident statistics per lesion seat.
 *
 * Written CREATE OR ALTER: the image build creates it, and IniTelmora runs
 * this same text over the older definition of a database it upgrades.
 */

SET TERM ^ ;

/* Accidents of one nature per lesion seat, for the seats numbered from
 * SIEGID_MIN to SIEGID_MAX: every seat is listed (0 when none), counting the
 * accidents of the visits of establishment UAARNE dated from DATEDEB to
 * DATEFIN, not erroneous, and of the population QUI: T everybody, E pupils,
 * P staff, D the pupils of division CODEDIV. */
CREATE OR ALTER PROCEDURE STAT_ACC_SL1 (
  UAARNE CHAR(8), ACCNAT CHAR(2), DATEDEB DATE, DATEFIN DATE, QUI CHAR(1),
  CODEDIV CHAR(5), SIEGID_MIN INTEGER, SIEGID_MAX INTEGER)
RETURNS (ID_SIEGE INTEGER, LIB_SIEGE CHAR(40), NB_ACC INTEGER) AS
BEGIN
  FOR SELECT S.SIEGLI, S.SIEGLL, COUNT(A.PNUM)
      FROM F_SIEGEL S
      LEFT OUTER JOIN F_ACC A
        ON A.SIEGLI = S.SIEGLI
       AND A.ACCNAT = :ACCNAT
       AND EXISTS (SELECT 1 FROM F_PASSAG P
                   WHERE P.PNUM = A.PNUM
                     AND P.UAARNE = :UAARNE
                     AND P.PDA BETWEEN :DATEDEB AND :DATEFIN
                     AND P.PNAT <> 'E'
                     AND ((:QUI = 'T')
                       OR (:QUI = 'E' AND P.PERSCAT = 'E')
                       OR (:QUI = 'P' AND P.PERSCAT = 'P')
                       OR (:QUI = 'D' AND P.PERSCAT = 'E' AND P.PDIVCOD = :CODEDIV)))
      WHERE S.SIEGLI BETWEEN :SIEGID_MIN AND :SIEGID_MAX
      GROUP BY S.SIEGLI, S.SIEGLL
      ORDER BY S.SIEGLI
      INTO :ID_SIEGE, :LIB_SIEGE, :NB_ACC
  DO SUSPEND;
END^

SET TERM ; ^
