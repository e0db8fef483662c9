-- A product's booked quantity per delivery day (GetCapacidadeDias, GetParamOre) read from the
-- indexes alone: the branch's orders by delivery moment with their status and key, then each
-- order's items of the product with their quantity. Each replaces the narrower index it starts
-- with, which the order list's delivery-date and product filters keep using.
DROP INDEX ORCAEVENTO_ENTREGA;
CREATE INDEX ORCAEVENTO_ENTREGA ON ORCAEVENTO (CDFILIAL, DTHRENTROREV, IDSITUORCEVE, NRORCAEVENTO, NRSEQORCAEVE);
DROP INDEX ITEMORCAEVEN_PRODUTO;
CREATE INDEX ITEMORCAEVEN_PRODUTO ON ITEMORCAEVEN (CDFILIAL, CDPRODUTO, NRORCAEVENTO, NRSEQORCAEVE, QTITEMORCEVE);
