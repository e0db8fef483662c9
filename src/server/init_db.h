#pragma once
// The first run of a production database (encomenda-server --init-db): the schema and the least
// that lets an administrator log in and open the order screen, and nothing of the demo.
//
// What is created, in one transaction, on a database without operators or branches:
// - company "01" and branch "0001" of that company (FILIAL, EMPRESA, FILIEMPRESA): every
//   operator works in a branch, and saving an order needs a company the operator may use;
// - the administrator (OPERADOR): active, default branch 0001, not tied to it (so it may work
//   in every branch created later), its password stored only as a hash (session.h);
// - the administrator's access to company 01 (OPEREMPRESA) and group "01" Gerência
//   (GRUPOPER, OPERGRUPOP), the group a branch's parameters may name for lead-time releases.
// The branch's order parameters, products, prices and the other operators are the business's
// own set-up, entered afterwards.

#include "server/session.h"
#include "server/store.h"

#include <stdexcept>
#include <string>

namespace server {

/// The codes of the company, branch and group that --init-db creates.
inline constexpr const char* kInitialCompany = "01";
inline constexpr const char* kInitialBranch = "0001";
inline constexpr const char* kInitialGroup = kAdministratorGroup;

struct InitialAdministrator {
    std::string code = "1";  ///< stored padded ("000000000001")
    std::string name = "Administrador";
    std::string password;    ///< as typed; never empty
    std::string companyName = "Empresa";
    std::string branchName = "Matriz";
};

/// Why --init-db did nothing: the database is not empty or a value does not fit. The text is
/// for the person running it.
class InitDbRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Throws InitDbRefused when the administrator's code or a name is empty or longer than its
/// column (the password is checked by initializeDatabase, so it can be asked for last).
void checkInitialAdministrator(const InitialAdministrator& administrator);
/// Throws InitDbRefused when the (migrated) database already has operators or branches.
void requireNoOperators(Store& store);
/// Creates the rows listed above; checks as the two functions above do first (the database in
/// the same transaction), and refuses an empty password.
void initializeDatabase(Store& store, const InitialAdministrator& administrator);

}  // namespace server
