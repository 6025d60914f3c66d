/*
 * TELMORA main database, version 5.1: the accident statistics per lesion seat
 * as that version defined them (same parameters as today; erroneous visits
 * were still counted and the seats came unsorted). IniTelmora redefines it.
 */

SET TERM ^ ;

CREATE PROCEDURE STAT_ACC_SL1 (
  UAARNE CHAR(8), ACCNAT CHAR(2), DATEDEB DATE, DATEFIN DATE, QUI CHAR(1),
  CODEDIV CHAR(5), SIEGID_MIN INTEGER, SIEGID_MAX INTEGER)
RETURNS (ID_SIEGE INTEGER, LIB_SIEGE CHAR(40), NB_ACC INTEGER) AS
BEGIN
  FOR SELECT S.SIEGLI, COUNT(A.PNUM)
      FROM F_SIEGEL S
      LEFT OUTER JOIN F_ACC A
        ON A.SIEGLI = S.SIEGLI
       AND A.ACCNAT = :ACCNAT
       AND A.PNUM IN (SELECT P.PNUM FROM F_PASSAG P
                      WHERE P.UAARNE = :UAARNE
                        AND P.PDA >= :DATEDEB AND P.PDA <= :DATEFIN
                        AND (:QUI = 'T' OR P.PERSCAT = :QUI
                          OR (:QUI = 'D' AND P.PDIVCOD = :CODEDIV)))
      WHERE S.SIEGLI >= :SIEGID_MIN AND S.SIEGLI <= :SIEGID_MAX
      GROUP BY S.SIEGLI
      INTO :ID_SIEGE, :NB_ACC
  DO SUSPEND;
END^

SET TERM ; ^
