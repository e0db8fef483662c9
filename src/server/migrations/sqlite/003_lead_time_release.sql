-- Lead-time releases: an operator of the branch's group confirmed (dialog ORE00205) that one
-- session may enter a product inside its lead time. CDTOKENHASH is the session's token digest
-- (as in SESSAOSERV); a release counts for an hour and older ones are swept when one is written.
CREATE TABLE LIBPRAZOPROD (
  CDTOKENHASH     VARCHAR(64) NOT NULL,
  CDOPERADOR      VARCHAR(12) NOT NULL REFERENCES OPERADOR (CDOPERADOR),
  CDPRODUTO       VARCHAR(10) NOT NULL,
  DTHRLIBERACAO   TEXT   NOT NULL
);
CREATE INDEX LIBPRAZOPROD_SESSAO ON LIBPRAZOPROD (CDTOKENHASH, CDPRODUTO, CDOPERADOR);
CREATE INDEX LIBPRAZOPROD_MOMENTO ON LIBPRAZOPROD (DTHRLIBERACAO);
