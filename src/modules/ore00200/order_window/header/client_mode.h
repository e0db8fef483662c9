#pragma once
// The two modes of the client area: a registered client (rbtJaCad, number typed in dbeCliente)
// or a new client known only by name (rbtNovoClie, dbeNovoClie). Switching by code lowers
// boTesta while the radio buttons change, so that only a user's click counts as an edit.

namespace host {
class BoundLineEdit;
}

namespace ore00200 {

struct EncomendaContext;

/// Registered mode when `registered`, else new-client mode.
void ClienteJaCad(EncomendaContext& context, bool registered);

/// Empties a bound edit: its field while the record is being edited, else only what it shows.
void clearBound(host::BoundLineEdit* edit);

}  // namespace ore00200
