/*
 * TELMORA main database, version 5.1: what its delivered nomenclatures lacked
 * compared with today's nomenclatures.sql, which the build runs first (without
 * its version row): the rows the upgrade to 7.0 inserts, and the vaccines it
 * takes out of the selection lists. Then the version row "5.1".
 */

DELETE FROM F_LIEU WHERE LIEUID = 13;
DELETE FROM F_TABNI WHERE TABNAT = 'NS' AND TABCOD = '05';
DELETE FROM F_TABNI WHERE TABNAT = 'ME' AND TABCOD IN ('21', '22');
DELETE FROM F_VACC WHERE VACCID IN (25, 26, 27, 28);
UPDATE F_VACC SET FSELEC = NULL WHERE VACCID IN (2, 7, 8, 9, 14, 15, 16, 18, 20, 21, 23);

INSERT INTO F_VERSION (NUMVERS) VALUES ('5.1');

COMMIT;
