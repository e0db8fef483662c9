-- One row per server host, written by GET /health: a store that cannot take a write (a full
-- disk, a read-only database) is reported, not only one that cannot answer. The count changes
-- on every check, so that each one really writes.
CREATE TABLE VERIFSAUDE (
  CDSERVIDOR      VARCHAR(100) NOT NULL PRIMARY KEY,
  DTHRVERIF       VARCHAR(19)  NOT NULL,
  NRVERIF         BIGINT       NOT NULL
);
