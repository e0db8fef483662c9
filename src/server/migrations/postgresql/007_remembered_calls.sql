-- Answers of writing calls that carried an idempotency key, so that the same call made again
-- (on this or another instance, after its answer was lost) gets the first answer and writes
-- nothing more. A key is remembered in the transaction of the call's writes and lives as long
-- as its session.
CREATE TABLE CHAMADASERV (
  CDTOKENHASH     VARCHAR(64) NOT NULL REFERENCES SESSAOSERV (CDTOKENHASH) ON DELETE CASCADE,
  CDCHAVE         VARCHAR(32) NOT NULL,
  NMMETODO        VARCHAR(100) NOT NULL,
  TXRESPOSTA      TEXT,
  PRIMARY KEY (CDTOKENHASH, CDCHAVE)
);
