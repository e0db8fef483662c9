-- Blocks of order numbers (NRINICIAL..NRFINAL) reserved for one session (CDTOKENHASH, its token
-- digest as in SESSAOSERV): only that session may save a new order under one of those numbers,
-- on whichever server instance. Blocks of ended sessions are swept when a block is reserved.
CREATE TABLE NUMENCSESSAO (
  CDFILIAL        VARCHAR(4)  NOT NULL,
  NRINICIAL       BIGINT NOT NULL,
  NRFINAL         BIGINT NOT NULL,
  CDTOKENHASH     VARCHAR(64) NOT NULL,
  PRIMARY KEY (CDFILIAL, NRINICIAL)
);
CREATE INDEX NUMENCSESSAO_SESSAO ON NUMENCSESSAO (CDTOKENHASH, CDFILIAL);
