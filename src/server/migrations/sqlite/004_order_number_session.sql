-- Order numbers handed out by GetPrxEncomenda and the session each went to (CDTOKENHASH, its
-- token digest as in SESSAOSERV): only that session may save a new order under the number, on
-- whichever server instance. Numbers of ended sessions and of saved orders are swept when a
-- server reserves its next block of numbers.
CREATE TABLE NUMENCSESSAO (
  CDFILIAL        VARCHAR(4)  NOT NULL,
  NRORCAEVENTO    VARCHAR(10) NOT NULL,
  CDTOKENHASH     VARCHAR(64) NOT NULL,
  PRIMARY KEY (CDFILIAL, NRORCAEVENTO)
);
