#pragma once
// Product codes under the host's picture (units Tabvalid and Lib00210 of the old host).
//
// A product's tree code (CDARVPROD) is written under the product-code picture: "9.99.999" has
// three levels of one, two and three digits. A code may name a product of any level, so it must
// fill whole levels: "1", "1.01" and "1.01.001" fit, "1.0" and "1.01.0011" do not.

#include <QString>

namespace host {

class LookupQuery;
class Picture;

/// Checks `code` against the picture; gives it laid out under the picture. Raises AbortError
/// ("Código ... não confere com a máscara ...") for a code that does not fill whole levels or
/// has a character the picture does not allow there. An empty picture accepts any code.
QString ValidEx(const QString& code, const Picture& picture);

/// Prepares the product list of the searches for a branch: sets the lookup's P_CDFILIAL to
/// `branch` and its P_NMPRODUTO to `nameFilter` when the lookup declares them, reopens it when
/// `reopen` is set, and gives the line the search shows under its title ("Filial 0001", with
/// "contendo ..." when filtered by name).
QString SQL_Pesquisa_Produto(const QString& branch, const QString& nameFilter, LookupQuery& products, bool reopen);

}  // namespace host
