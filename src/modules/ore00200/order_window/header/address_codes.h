#pragma once
// The four codes that place the delivery address: country, state, city and neighbourhood. Their
// validators act only on a main order being edited; the branch's stage "L" makes every code
// mandatory, also when its field is left. The state is checked by its abbreviation alone and the
// city by state and city; only the neighbourhood is checked under all four codes.
//
// Changing a code while the header is edited clears what depends on it (the clearing chain):
// the country clears its name, the state, the city and the neighbourhood; the state clears the
// city and the neighbourhood; the city its name and the neighbourhood; the neighbourhood its
// name. Writing the same text again clears nothing, so a stored address validates unharmed.
// Whoever writes several levels writes them top-down, each code before its name, or detaches
// the reactions (the context's dbePaisChange ... dbeCdBairroChange) first.
//
// The search lists are narrowed by the codes above them. The neighbourhood search also keeps
// the freight value of the chosen neighbourhood's route in the module state (doValorFrete).

#include "host/lookup_query.h"

#include <QObject>

#include <initializer_list>

namespace host {
class DataSource;
}

namespace ore00200 {

struct EncomendaContext;

class AddressCodes : public QObject {
    Q_OBJECT
public:
    explicit AddressCodes(EncomendaContext& context);
    ~AddressCodes() override;
    AddressCodes(const AddressCodes&) = delete;
    AddressCodes& operator=(const AddressCodes&) = delete;

    // The validators keep the screen's signature: every caller passes true, and whether an empty
    // code is refused depends on the branch's stage alone.
    /// Country of dbePais: Pais_Inf (stage "L"), Pais_Nao_Cad.
    void Vd_Pais(bool);
    /// State of dbeEstado: Est_Inf (stage "L"), Est_Nao_Cad.
    void Vd_Estado(bool);
    /// City of dbeCdMuni within the state: MUNI_N_INF (stage "L"), Muni_Nao_Cad.
    void Vd_Municipio(bool);
    /// Neighbourhood of dbeCdBairro within country, state and city: BAIRRO_INF (stage "L"),
    /// BAIRRO_NAO_CAD.
    void Vd_Bairro(bool);

private:
    /// The validators act on a main order being edited only.
    bool checksAddress() const;
    /// The branch's stage "L": the address must be complete at entry.
    bool addressRequired() const;
    void clearWhileEditing(std::initializer_list<const char*> fields);
    EncomendaContext& ctx_;
    host::LookupQuery qryPais, qryEstado, qryMunicipio;
    host::LookupQuery qryVd_Pais, qryVd_Estado, qryVd_Municipio, qryVd_Bairro;
    host::DataSource* dtsBairro;
};

}  // namespace ore00200
