/*
 * Builds repeatable test data for benchmarks: the layouts of order headers and order items, and
 * packets whose rows fit them. headerPacket() and itemPacket() drop the calculated fields through
 * storedOnly() and then push cell values purely by position, so the run of add calls in each has
 * to mirror the field list in headerFields() or itemFields(). Headers and items belong together
 * through branch "0001", the text from orderNumber() and sequence "00". The random engines have
 * fixed seeds, so the same arguments give the same rows on each run.
 */
#include "order_generator.h"

#include <cstdio>
#include <random>

namespace data::bench {

namespace {

// Takes and returns a copy with the flag set, so a definition can be wrapped in place inside the
// field lists; storedOnly() later filters on that flag.
FieldDef calculated(FieldDef def)
{
    def.calculated = true;
    return def;
}

// Keeps the relative order of the stored fields, which the positional add calls rely on: after
// NMFANTCLIE the next header cell is DTHRENTROREV, because the calculated NMCLIENTE between them
// falls away.
FieldDefs storedOnly(FieldDefs fields)
{
    FieldDefs out;
    for (auto& f : fields)
        if (!f.calculated)
            out.push_back(std::move(f));
    return out;
}

// Picked with random() % 8 in itemPacket(). The divisor is written out there, so it has to change
// along with the number of names.
const char* const productNames[] = {"BOLO DE CHOCOLATE COM MORANGO", "TORTA DE LIMAO", "SALGADO FRITO SORTIDO",
                                    "DOCE DE LEITE EM CALDA",        "PAO DE QUEIJO", "COXINHA DE FRANGO COM CATUPIRY",
                                    "BEM CASADO",                    "QUICHE DE ALHO PORO"};
// Picked with random() % 5 in headerPacket(), under the same rule as the product names.
const char* const clientNames[] = {"MARIA APARECIDA DA SILVA", "JOAO CARLOS PEREIRA", "BUFFET ESTRELA LTDA",
                                   "ANA PAULA SOUZA",          "CONDOMINIO SOLAR DAS FLORES"};

// The width is a minimum, not a limit: padded(7, 3) gives "007", while padded(12345, 3) keeps all
// five digits. The buffer has room for the 20 digits of a 64-bit number and for the widths used
// here, at most 10.
std::string padded(std::size_t n, int width)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*zu", width, n);
    return buf;
}

}  // namespace

std::string orderNumber(std::size_t n) { return padded(n, 10); }

// A stored field added, moved or removed here needs the same change among the add calls of
// headerPacket(); a calculated one does not.
FieldDefs headerFields()
{
    return {textField("NRORCAEVENTO", 10, "Nr. Encomenda"), fixedField("NRSEQORCAEVE", 2, "Nr. Seq."),
            textField("NMFANTCLIE", 50, "Cliente"), calculated(textField("NMCLIENTE", 100, "Cliente")),
            dateTimeField("DTHRENTROREV", "Data de Entrega"), textField("IDENDENTOREV", 1, "Tipo da Entrega"),
            textField("IDSITUORCEVE", 1, "Situação"), textField("DSENDENTOREV", 50, "Local de Entrega", false),
            textField("CDFILIAL", 4), textField("CDALTEORCEVE", 30), dateTimeField("DTINCLORCEVE"),
            textField("CDOPEINCOREV", 12), textField("CDVENDEDOR", 4), textField("CDCLIENTE", 21),
            textField("NMCLIEORCEVE", 50), textField("IDSITCLIOREV", 1), textField("CDPAIS", 4),
            textField("SGESTADO", 2), textField("CDMUNICIPIO", 4), textField("CDBAIRRO", 10),
            textField("NMBAIENTOREV", 30), textField("CDPRECOBASE", 2), fixedField("IDTPORCAEVEN", 1),
            textField("NRINSJURCLIE", 20), textField("IDTPIJURCLIE", 1), textField("NMRAZSOCCLIE", 50),
            textField("NMFANVEN", 50), textField("NMOPERADOR", 40), textField("NMPAIS", 30),
            textField("NMMUNICIPIO", 30), textField("DSPRECOBASE", 30), textField("IDTPPGTOOREV", 1),
            textField("CDFILDESTENC", 4), textField("NMCONTFILENC", 50), textField("DSREFENDOREV", 50),
            floatField("VRPEACREOREV"), textField("NMFILIAL", 30), textField("CDOPEJUSTORC", 12),
            textField("NMCONTCLIENC", 50), textField("CDTPRECEOREV", 50), textField("NMTPRECEOREV", 50),
            calculated(textField("DSORCAEVEN", 50)), textField("IDTPFORMPGTOREV", 1), floatField("NRDIAPGTOREV"),
            textField("IDMESINIPGTOREV", 1), floatField("QTPARCPGTOREV"), textField("CDFORMPGTO", 2, "Código"),
            textField("DSCOMPENDORCEVE", 200, "Complemento"), textField("NMFORMPGTO", 30, "Nome"),
            textField("CDEMPRESAORCA", 2), textField("NMEMPRESA", 40)};
}

// VRTOTALITEM is calculated, so itemPacket() adds no cell for it: the "UN" of SGUNIDADE is
// followed directly by the value of IDAPRPROENTR.
FieldDefs itemFields()
{
    FieldDef quantity = floatField("QTITEMORCEVE");
    quantity.displayFormat = "#,##0.00";
    quantity.editFormat = "0.00";
    FieldDef value = floatField("VRITEMORCEVE");
    value.displayFormat = "#,##0.00";
    value.editFormat = "0.00";
    FieldDef total = calculated(floatField("VRTOTALITEM"));
    total.displayFormat = "#,##0.00";
    return {textField("CDFILIAL", 4),      textField("NRORCAEVENTO", 10), fixedField("NRSEQORCAEVE", 2),
            textField("NRITEMORCEVE", 10), textField("CDPRODUTO", 10),    quantity,
            value,                         textField("IDITOREVPROD", 1),  textField("CDARVPROD", 20),
            textField("NMPRODUTO", 50),    textField("SGUNIDADE", 10),    total,
            fixedField("IDAPRPROENTR", 1), floatField("VRDESCITOREV", "Desconto"), textField("CDOPLIBPRORE", 12, {}, false),
            dateField("DTLIBPRODORE", {}, false), floatField("VRACREITOREV", "Acréscimo"), floatField("VRTOTALOREV"),
            textField("CDGRUPPRODREL", 10, {}, false), textField("CDSUBGRPRODREL", 10, {}, false),
            floatField("VRCUSTOESTPROD", {}, false)};
}

DataPacket headerPacket(std::size_t orders)
{
    DataPacket packet(storedOnly(headerFields()));
    packet.rows.reserve(orders);
    RowBuilder b(*packet.layout);
    // Three draws are made per order: client, delivery day, client code. An extra draw or another
    // order of draws changes the data of the rows that follow.
    std::mt19937 random(7);
    const Date start = *Date::fromYmd(2026, 1, 1);
    for (std::size_t n = 1; n <= orders; ++n) {
        const char* client = clientNames[random() % 5];
        // The offset is 0 to 364 days, so deliveries fall between 1 January and 31 December 2026,
        // at 10:30.
        const DateTime delivery = *DateTime::fromParts(Date{start.days + static_cast<int>(random() % 365)}, 10, 30);
        b.addText(orderNumber(n));
        b.addText("00");
        b.addText(client);
        b.addDateTime(delivery);
        b.addText("C");
        // Orders 3, 6, 9 and so on get "3", the others "1".
        b.addText(n % 3 == 0 ? "3" : "1");
        b.addText("RUA DAS ACACIAS, 1234");
        b.addText("0001");
        b.addText(orderNumber(n));
        // Ten days before the delivery, counted in seconds; a delivery on 5 January 2026 gives 26
        // December 2025.
        b.addDateTime(DateTime{delivery.seconds - 86400 * 10});
        b.addText("OPERADOR01");
        b.addText("0012");
        b.addText(padded(random() % 100000, 8));
        // A null still takes up its position, here NMCLIEORCEVE. Leaving the call out would shift
        // the values after it by one field.
        b.addNull();
        b.addText("C");
        b.addText("1058");
        b.addText("SP");
        b.addText("3550");
        b.addText("0000000123");
        b.addText("JARDIM PAULISTA");
        b.addText("01");
        b.addText("E");
        b.addText("12345678000190");
        b.addText("J");
        b.addText(client);
        b.addText("CARLOS VENDEDOR");
        b.addText("OPERADOR DO SISTEMA");
        b.addText("BRASIL");
        b.addText("SAO PAULO");
        b.addText("TABELA PADRAO");
        b.addNull();
        b.addNull();
        b.addNull();
        b.addText("PORTAO AZUL");
        b.addNull();
        b.addText("MATRIZ");
        b.addText("OPERADOR01");
        b.addText("FULANO");
        b.addText("01");
        b.addText("RETIRADA");
        b.addText("E");
        b.addNull();
        b.addNull();
        b.addNull();
        b.addText("01");
        b.addText("APTO 12");
        b.addText("DINHEIRO");
        b.addText("01");
        b.addText("EMPRESA MATRIZ");
        packet.rows.push_back(b.finish());
    }
    return packet;
}

DataPacket itemPacket(std::size_t orders, std::size_t itemsPerOrder)
{
    DataPacket packet(storedOnly(itemFields()));
    packet.rows.reserve(orders * itemsPerOrder);
    RowBuilder b(*packet.layout);
    std::mt19937 random(11);
    // Runs on across orders instead of restarting: with ten items per order, the second order
    // begins at item 11. Item numbers are therefore unique in the whole packet.
    std::size_t item = 0;
    for (std::size_t n = 1; n <= orders; ++n) {
        const std::string order = orderNumber(n);
        for (std::size_t i = 0; i < itemsPerOrder; ++i) {
            const unsigned product = random() % 8;
            b.addText("0001");
            b.addText(order);
            b.addText("00");
            b.addText(padded(++item, 10));
            b.addText(padded(1000 + product, 6));
            b.addReal(1 + random() % 50);
            // Prices run from 0.00 to 99.99 in steps of a cent; the quantity before it is a whole
            // number from 1 to 50.
            b.addReal((random() % 10000) / 100.0);
            b.addText("N");
            b.addText("1.02.003." + padded(product, 3));
            b.addText(productNames[product]);
            b.addText("UN");
            b.addText(product % 3 == 0 ? "C" : "P");
            b.addReal(0);
            b.addNull();
            b.addNull();
            b.addReal(0);
            b.addReal(0);
            b.addText("GRP01");
            b.addText("SUB01");
            b.addReal((random() % 5000) / 100.0);
            packet.rows.push_back(b.finish());
        }
    }
    return packet;
}

// Adds up text lengths without building the text. A row with values of 4, 2 and 1 characters
// counts 4 + 2 + 1 + 3 = 10 bytes.
std::size_t csvBytes(const DataPacket& packet)
{
    std::size_t bytes = 0;
    const RowLayout& layout = *packet.layout;
    for (const Row& row : packet.rows) {
        for (std::size_t f = 0; f < layout.size(); ++f)
            bytes += row.value(layout, f).toString().size() + 1;  // the separator or the line end
    }
    return bytes;
}

}  // namespace data::bench
