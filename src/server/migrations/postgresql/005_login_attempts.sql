-- Password guesses counted per operator (and per purpose: a login, the lead-time dialog), so
-- that every server instance on the database throttles one count and a restart keeps it.
-- CDCHAVETENT is "purpose:operator code"; NRMSULTTENT the wall-clock milliseconds of the last
-- guess counted. Rows exist only for registered operators.
CREATE TABLE TENTALOGIN (
  CDCHAVETENT     VARCHAR(40) NOT NULL PRIMARY KEY,
  QTTENTATIVA     INTEGER     NOT NULL,
  NRMSULTTENT     BIGINT      NOT NULL
);
