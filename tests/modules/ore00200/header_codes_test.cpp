// The header's code fields and the delivery address's codes against the application server over
// the demo data, driven as a clerk does: typing a code and leaving the field, clicking a search
// button and choosing a row, picking the delivery type. The demo's branch 0001 asks for no
// complete address at entry; the cases of stage "L" set it in the loaded parameters.

#include "demo_window_fixture.h"

#include "order_window/header/address_codes.h"
#include "order_window/header/delivery_address.h"
#include "order_window/header/header_codes.h"

#include "host/controls/bound_line_edit.h"
#include "host/controls/btnpesquisa.h"
#include "host/forms/pagecontrol.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTableView>

#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace ore00200;

using FieldTexts = std::vector<std::pair<const char*, const char*>>;

// Adds to the demo window the moves these tests share. Controls are looked up by object name so
// that the case tables below can hold them as plain strings, and header values are read through
// `headerText`, which drops the trailing blanks.
class HeaderCodesWindow : public testing_support::DemoWindow {
protected:
    // A name the window does not have is reported here by that name, before the caller uses the
    // null result.
    host::BoundLineEdit* edit(const char* name) {
        auto* found = window->findChild<host::BoundLineEdit*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    host::BtnPesquisa* button(const char* name) {
        auto* found = window->findChild<host::BtnPesquisa*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    /// The order in front with its header being edited.
    void editOrder(const char* number) {
        // A failed ASSERT returns from this helper, so `edit()` is not reached when the order is
        // missing from the list.
        ASSERT_TRUE(select(number)) << number;
        header().edit();
    }
    /// Picks a delivery type in the combo with the arrow keys, as a clerk does.
    void pickDeliveryType(int position) {
        // Steps the index one key at a time towards `position`, and at most one of the two loops
        // runs: from 1 to 0 the first is skipped and a single Up is sent. Key presses go through
        // the combo's user path, which `setCurrentIndex` would not. `position` must be an index
        // the combo has, since the loops end only on reaching it.
        QComboBox* combo = ui().cbbTpEntrega;
        window->focusControl(combo);
        while (combo->currentIndex() < position) QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > position) QTest::keyClick(combo, Qt::Key_Up);
    }
    /// Types `text` into the code edit and leaves it for an edit that checks nothing.
    void typeAndLeave(QWidget* code, const char* text) {
        type(code, QString::fromUtf8(text));
        // Moving the focus is what runs the code's exit handler; typing alone does not pad or look
        // up the code.
        leaveTo(ui().dbeReferencia);
    }
    /// The failed exit gives the focus back and shows its message once the focus has settled.
    bool waitForMessage() {
        // Keeps the event loop running until a message has been recorded, and returns false when
        // the wait times out, so callers assert on the result.
        return QTest::qWaitFor([] { return !host::DialogHook::messages().isEmpty(); });
    }
    void setStage(const char* stage) {
        // Changes the parameter record held by this test's window. SetUp opens a new window for
        // the next test, so the stage does not carry over and each test that depends on it sets
        // its own.
        data::RecordSet& parameters = ctx().cdsParamOrcaEve;
        parameters.edit();
        parameters.field("IDETAPENDENTINF").setValue(stage);
        parameters.post();
    }
    void expectHeader(const FieldTexts& fields) {
        // EXPECT goes on after a mismatch, so one run reports each wrong field, labelled with its
        // name.
        for (const auto& [field, text] : fields) EXPECT_EQ(headerText(field), text) << field;
    }
    HeaderCodes& headerCodes() { return window->headerCodes(); }
    AddressCodes& addressCodes() { return window->addressCodes(); }
};

// ---- the validators

enum class Run { LeavingTheField, HeaderChecks };

// One code typed into one edit, with what must be seen afterwards. A row with `Run::HeaderChecks`
// must also give `headerCheck`, because the test calls it and an empty function would throw; rows
// that leave the field can omit it.
struct ValidatorCase {
    const char* name;
    const char* edit;
    int deliveryType;       ///< picked first; -1 keeps the order's
    const char* typed;
    Run run;
    // Given in its padded form, as it is compared with both the edit and the record: a seller
    // typed as "7" must read "0007" in each.
    const char* shown;      ///< the code in its edit and field afterwards
    const char* nameField;  ///< nullptr: the code has no name
    const char* nameShown;
    const char* message;    ///< "" for none
    std::function<void(TfrmEncomenda&)> headerCheck = {};  ///< the validator as the header's checks call it
};

// Found by the test library through the type's namespace, it prints the case's name in failure
// output in place of the bytes of the struct.
void PrintTo(const ValidatorCase& c, std::ostream* os) { *os << c.name; }

// Passing true makes the code mandatory. The same empty seller is accepted when the field is left
// (SellerLeftEmpty) and refused by this call (SellerRequired).
void checkSeller(TfrmEncomenda& w) { w.headerCodes().Vd_Vendedor(true); }
void checkType(TfrmEncomenda& w) { w.headerCodes().Vd_CdTipoRece(true); }
void checkCompany(TfrmEncomenda& w) { w.headerCodes().vd_CdEmpresa(true); }

class CodeValidator : public HeaderCodesWindow, public testing::WithParamInterface<ValidatorCase> {};

// Takes a code through one of its two routes, leaving the field or the checks of Confirm, and
// expects the same end state from both: code padded, name filled or blank, and on refusal a single
// message with the focus back on the code.
TEST_P(CodeValidator, PadsLooksUpNamesOrRefusesWithTheFocusOnTheCode) {
    const ValidatorCase& c = GetParam();
    editOrder("0000000001");
    if (c.deliveryType >= 0) pickDeliveryType(c.deliveryType);
    host::BoundLineEdit* code = edit(c.edit);
    // Drops what the preparation may have shown, so the exact list compared below holds only
    // messages from this code.
    host::DialogHook::clearShown();
    if (c.run == Run::LeavingTheField) {
        typeAndLeave(code, c.typed);
    } else {
        type(code, QString::fromUtf8(c.typed));  // Confirm on the toolbar leaves the focus where it is
        // A refusal leaves the validator as an exception; the guard turns it into the message that
        // is asserted below and lets the test go on.
        host::runGuarded([&] { c.headerCheck(*window); });
    }
    const QString message = QString::fromUtf8(c.message);
    if (message.isEmpty()) {
        // A message could still be waiting in the event queue, so pending events run before its
        // absence is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(host::DialogHook::messages().isEmpty()) << shownMessages();
    } else {
        ASSERT_TRUE(waitForMessage());
        EXPECT_EQ(host::DialogHook::messages(), QStringList{message});
        // The focus returns through the event loop after the failed exit, hence a wait and not an
        // immediate check.
        EXPECT_TRUE(QTest::qWaitFor([code] { return code->hasFocus(); })) << "focus on " << c.edit;
        EXPECT_EQ(window->pgcPadrao()->activePage(), window->tshFormulario());
    }
    EXPECT_EQ(code->Text(), QString::fromUtf8(c.shown));
    // The edit knows which field it is bound to, so the case table need not name it. The temporary
    // byte array lives until the end of this statement, long enough for the pointer taken from it.
    EXPECT_EQ(headerText(code->dataField().toLatin1().constData()), c.shown);
    if (c.nameField) {
        // For a refused code the expected name is empty: the name of the order's former code must
        // not stay beside the new one.
        EXPECT_EQ(headerText(c.nameField), c.nameShown);
    }
    // Neither outcome posts or cancels the order; the clerk can go on correcting it.
    EXPECT_TRUE(header().editing());
}

// Each code is padded with zeros to its own width: type "9" becomes "09", country "1" becomes
// "0001", neighbourhood "9" becomes "0000000009". An empty code stays empty and is not turned into
// zeros. The state is not padded but put in capitals, "rj" to "RJ". The case names become test
// names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    HeaderAndAddress, CodeValidator,
    testing::Values(
        ValidatorCase{"SellerLeftEmpty", "dbeVendedor", -1, "", Run::LeavingTheField, "", "NMFANVEN", "", ""},
        ValidatorCase{"SellerRequired", "dbeVendedor", -1, "", Run::HeaderChecks, "", "NMFANVEN", "",
                      "Vendedor deve ser informado.", checkSeller},
        ValidatorCase{"SellerPaddedButUnknown", "dbeVendedor", -1, "7", Run::LeavingTheField, "0007", "NMFANVEN", "",
                      "Vendedor não cadastrado."},
        ValidatorCase{"SellerUnknownAtConfirm", "dbeVendedor", -1, "9999", Run::HeaderChecks, "9999", "NMFANVEN", "",
                      "Vendedor não cadastrado.", checkSeller},
        ValidatorCase{"Seller", "dbeVendedor", -1, "2", Run::LeavingTheField, "0002", "NMFANVEN", "Bruno Comercial", ""},
        ValidatorCase{"TypeRequired", "dbeCdTipoRece", -1, "", Run::HeaderChecks, "", "NMTPRECEOREV", "",
                      "Tipo deve ser informado.", checkType},
        ValidatorCase{"TypeUnknown", "dbeCdTipoRece", -1, "9", Run::LeavingTheField, "09", "NMTPRECEOREV", "",
                      "Tipo não cadastrado."},
        ValidatorCase{"Type", "dbeCdTipoRece", -1, "3", Run::LeavingTheField, "03", "NMTPRECEOREV", "Transportadora", ""},
        ValidatorCase{"CompanyRequired", "dbeCdEmpresa", -1, "", Run::HeaderChecks, "", "NMEMPRESA", "",
                      "Empresa deve ser informada.", checkCompany},
        ValidatorCase{"CompanyUnknown", "dbeCdEmpresa", -1, "9", Run::LeavingTheField, "09", "NMEMPRESA", "",
                      "Empresa não cadastrada."},
        ValidatorCase{"Company", "dbeCdEmpresa", -1, "2", Run::HeaderChecks, "02", "NMEMPRESA", "Buffet Sabor", "", checkCompany},
        ValidatorCase{"DestinationBranchLeftEmpty", "dbeFiliDest", 2, "", Run::LeavingTheField, "", "NMFILIAL", "", ""},
        ValidatorCase{"DestinationBranchUnknown", "dbeFiliDest", 2, "9", Run::LeavingTheField, "0009", "NMFILIAL", "",
                      "Filial não cadastrada."},
        ValidatorCase{"DestinationBranch", "dbeFiliDest", 2, "2", Run::LeavingTheField, "0002", "NMFILIAL",
                      "Filial Campinas", ""},
        ValidatorCase{"CountryLeftEmpty", "dbePais", -1, "", Run::LeavingTheField, "", "NMPAIS", "", ""},
        ValidatorCase{"CountryPaddedButUnknown", "dbePais", -1, "1", Run::LeavingTheField, "0001", "NMPAIS", "",
                      "País não cadastrado."},
        ValidatorCase{"Country", "dbePais", -1, "55", Run::LeavingTheField, "0055", "NMPAIS", "Brasil", ""},
        ValidatorCase{"StateUnknown", "dbeEstado", -1, "XX", Run::LeavingTheField, "XX", nullptr, nullptr,
                      "Estado não cadastrado."},
        ValidatorCase{"StateTypedInLowerCase", "dbeEstado", -1, "rj", Run::LeavingTheField, "RJ", nullptr, nullptr, ""},
        ValidatorCase{"CityUnknown", "dbeCdMuni", -1, "9", Run::LeavingTheField, "0009", "NMMUNICIPIO", "",
                      "Município não cadastrado."},
        ValidatorCase{"City", "dbeCdMuni", -1, "2", Run::LeavingTheField, "0002", "NMMUNICIPIO", "Campinas", ""},
        ValidatorCase{"NeighbourhoodUnknown", "dbeCdBairro", -1, "9", Run::LeavingTheField, "0000000009", "NMBAIENTOREV",
                      "", "Bairro não cadastrado."},
        ValidatorCase{"Neighbourhood", "dbeCdBairro", -1, "3", Run::LeavingTheField, "0000000003", "NMBAIENTOREV",
                      "Centro", ""}),
    [](const testing::TestParamInfo<ValidatorCase>& p) { return std::string(p.param.name); });

TEST_F(HeaderCodesWindow, AnUnknownSellerTypedWhileBrowsingLeavesNoStaleName) {
    ASSERT_TRUE(select("0000000001"));
    // Makes sure there is a name that could go stale; with an empty one the check further down
    // would prove nothing.
    ASSERT_EQ(headerText("NMFANVEN"), "Ana Vendas");
    // No `edit()` comes before this: the first keystroke has to put the browsed order in edit by
    // itself.
    typeAndLeave(ui().dbeVendedor, "9999");
    ASSERT_TRUE(waitForMessage());
    EXPECT_EQ(host::DialogHook::messages(), QStringList{QStringLiteral("Vendedor não cadastrado.")});
    EXPECT_TRUE(header().editing()) << "typing edits the order";
    EXPECT_EQ(ui().dbeNmVendedor->text(), QString());
    EXPECT_TRUE(QTest::qWaitFor([this] { return ui().dbeVendedor->hasFocus(); }));
}

TEST_F(HeaderCodesWindow, ACompanyTheOperatorIsNotRelatedToIsRefusedAfterItIsNamed) {
    // The open window was created with this same services object, so the second login changes the
    // operator its checks work for. It has to come before the company is typed.
    login(services, "000000000002", "ENCOMENDA");  // Regina works for company 01 only
    editOrder("0000000001");
    typeAndLeave(ui().dbeCdEmpresa, "2");
    ASSERT_TRUE(waitForMessage());
    EXPECT_EQ(host::DialogHook::messages(), QStringList{QStringLiteral("Empresa não relacionada ao operador logado.")});
    EXPECT_TRUE(QTest::qWaitFor([this] { return ui().dbeCdEmpresa->hasFocus(); }));
    // The company exists, so its padded code and name are written before the relation to the
    // operator is checked. The refusal leaves both in place, unlike an unknown code, whose name is
    // blanked.
    expectHeader({{"CDEMPRESAORCA", "02"}, {"NMEMPRESA", "Buffet Sabor"}});

    host::DialogHook::clearShown();
    type(ui().dbeCdEmpresa, QStringLiteral("1"));
    // The focus is still in the edit and no exit handler has run, so this call alone pads "1" to
    // "01", fills the name and accepts the company the operator does work for.
    EXPECT_TRUE(host::runGuarded([this] { headerCodes().vd_CdEmpresa(true); })) << shownMessages();
    expectHeader({{"CDEMPRESAORCA", "01"}, {"NMEMPRESA", "Doces & Eventos"}});
}

// The header's checks run on Confirm, with the focus wherever the clerk left it (here on the
// items page): each reads its field and puts the focus on its own code.
struct ChecksCase {
    const char* name;
    const char* field;
    // Written straight into the field without typing, so no exit handler pads it. It must have its
    // full width already, since the test expects to find it unchanged afterwards.
    const char* value;
    const char* nameField;  ///< nullptr: the code has no name
    const char* message;
    const char* focused;
};

void PrintTo(const ChecksCase& c, std::ostream* os) { *os << c.name; }

class HeaderChecks : public HeaderCodesWindow, public testing::WithParamInterface<ChecksCase> {};

// Spoils one header field behind the form's back and runs the checks in one go. They must judge
// the record and not the focused control, then bring the form page and the faulty code to the
// front.
TEST_P(HeaderChecks, ReadTheFieldsWhereverTheFocusIs) {
    const ChecksCase& c = GetParam();
    editOrder("0000000001");
    // With stage "L" the address check also demands what is empty, which the Street case needs.
    setStage("L");
    header().field(c.field).setValue(c.value);
    // Puts the focus in the items grid, on another page, so that the focus and page expected below
    // can only come from the failed check.
    window->focusControl(ui().dbgItemOrca);
    host::DialogHook::clearShown();
    // All four checks share one guarded block, so the first refusal ends it and the later ones do
    // not run. That is why exactly one message is expected. In the City case the seller, type and
    // company pass with their stored codes before the address check is reached.
    host::runGuarded([this] {
        headerCodes().Vd_Vendedor(true);
        headerCodes().Vd_CdTipoRece(true);
        headerCodes().vd_CdEmpresa(true);
        window->deliveryAddress().Vd_EnderecoEntrega();
    });
    EXPECT_EQ(host::DialogHook::messages(), QStringList{QString::fromUtf8(c.message)});
    // Checked at once, without waiting: here the validator moves the focus itself, with no field
    // exit in progress.
    EXPECT_TRUE(edit(c.focused)->hasFocus());
    EXPECT_EQ(window->pgcPadrao()->activePage(), window->tshFormulario());
    EXPECT_EQ(headerText(c.field), c.value);
    if (c.nameField) {
        EXPECT_EQ(headerText(c.nameField), "") << "no name for an unknown code";
    }
}

// Each row breaks a single field of an order that otherwise passes, so the message can be traced
// to that field alone. The three address rows are reached only because the seller, type and
// company of the order are good.
INSTANTIATE_TEST_SUITE_P(
    FirstFailureWins, HeaderChecks,
    testing::Values(
        ChecksCase{"Seller", "CDVENDEDOR", "9999", "NMFANVEN", "Vendedor não cadastrado.", "dbeVendedor"},
        ChecksCase{"Type", "CDTPRECEOREV", "09", "NMTPRECEOREV", "Tipo não cadastrado.", "dbeCdTipoRece"},
        ChecksCase{"Company", "CDEMPRESAORCA", "09", "NMEMPRESA", "Empresa não cadastrada.", "dbeCdEmpresa"},
        ChecksCase{"Street", "DSENDENTOREV", "", nullptr, "Endereço de entrega deve ser informado.", "dbeEndereco"},
        ChecksCase{"City", "CDMUNICIPIO", "0009", "NMMUNICIPIO", "Município não cadastrado.", "dbeCdMuni"},
        ChecksCase{"Neighbourhood", "CDBAIRRO", "0000000009", "NMBAIENTOREV", "Bairro não cadastrado.", "dbeCdBairro"}),
    [](const testing::TestParamInfo<ChecksCase>& p) { return std::string(p.param.name); });

// ---- keystroke filters

struct KeyCase {
    const char* edit;
    const char* order;
    int deliveryType;  ///< picked first; -1 keeps the order's
    const char* typed;
    const char* kept;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.edit; }

class KeyFilter : public HeaderCodesWindow, public testing::WithParamInterface<KeyCase> {};

// Types a mix of allowed and refused characters and reads the edit while it still has the focus.
TEST_P(KeyFilter, KeepsOnlyTheCharactersTheCodeTakes) {
    const KeyCase& c = GetParam();
    editOrder(c.order);
    if (c.deliveryType >= 0) pickDeliveryType(c.deliveryType);
    host::BoundLineEdit* code = edit(c.edit);
    // A disabled edit would not take the focus or the keys. Stopping here keeps that case apart
    // from a filter that drops too much.
    ASSERT_TRUE(code->isEnabled());
    type(code, QString::fromLatin1(c.typed));
    // Read before the edit is left, so the text is not padded yet: "a1-b2" gives "12" for the
    // seller, not "0012".
    EXPECT_EQ(code->Text(), QString::fromLatin1(c.kept));
}

// The code edits keep digits and drop letters, blanks and punctuation. The state does the reverse
// and also capitalizes, so "s1p" gives "SP". Test names are taken from the edit's name, so an edit
// can appear only once in this table.
INSTANTIATE_TEST_SUITE_P(
    CodeEdits, KeyFilter,
    testing::Values(KeyCase{"dbeVendedor", "0000000001", -1, "a1-b2", "12"},
                    KeyCase{"dbeCdTipoRece", "0000000001", -1, "x1y2", "12"},
                    KeyCase{"dbeCdEmpresa", "0000000001", -1, "x1y2", "12"},
                    KeyCase{"dbeFiliDest", "0000000001", 2, "a1b2", "12"},
                    KeyCase{"dbePais", "0000000001", -1, "a1b2", "12"},
                    KeyCase{"dbeCdMuni", "0000000001", -1, "a1b2", "12"},
                    KeyCase{"dbeCdBairro", "0000000001", -1, "a1 b2.", "12"},
                    KeyCase{"dbePrcBase", "0000000001", -1, "x1y2", "12"},
                    KeyCase{"dbeCdFormPgto", "0000000005", -1, "x1y2", "12"},
                    KeyCase{"dbeEstado", "0000000001", -1, "s1p", "SP"}),
    [](const testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.edit); });

TEST_F(HeaderCodesWindow, TheDeliveryTypeIsOnlyPickedNeverTyped) {
    editOrder("0000000001");
    QComboBox* combo = ui().cbbTpEntrega;
    window->focusControl(combo);
    ASSERT_EQ(combo->currentIndex(), 1);
    // Every item starts with "E": typing it would move to the next one; space would open the list.
    QTest::keyClicks(combo, QStringLiteral("E e"));
    // Delete and Backspace must not empty the choice either.
    QTest::keyClick(combo, Qt::Key_Delete);
    QTest::keyClick(combo, Qt::Key_Backspace);
    EXPECT_EQ(combo->currentIndex(), 1);
    // The combo still answers the arrow keys, which shows that the index stood still above because
    // the characters were refused and not because the combo had lost the focus.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_TRUE(host::DialogHook::messages().isEmpty()) << shownMessages();
}

// ---- the clearing chain

struct ChainCase {
    const char* edit;
    const char* typed;
    // Fields that must be blank right after typing. They include the typed code's own name, which
    // returns only when the code is left and looked up.
    std::vector<const char*> cleared;
    FieldTexts kept;
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.edit; }

class ClearingChain : public HeaderCodesWindow, public testing::WithParamInterface<ChainCase> {};

// The address codes form a chain of country, state, city and neighbourhood. Typing in one empties
// the links below it, since they were chosen within the old value, and leaves those above it
// alone.
TEST_P(ClearingChain, ACodeTypedClearsWhatDependsOnIt) {
    const ChainCase& c = GetParam();
    editOrder("0000000001");  // Av. Ibirapuera, 2100: Brasil, SP, São Paulo, Moema
    // The edit is not left, so whatever is cleared was cleared by the keystrokes and not by the
    // exit handler.
    type(edit(c.edit), QString::fromLatin1(c.typed));
    for (const char* field : c.cleared) EXPECT_EQ(headerText(field), "") << field;
    expectHeader(c.kept);
}

// The rows type the code the order already holds, such as "55" over "0055", so the clearing comes
// from the typing and does not depend on a different value. The street is free text and survives
// even a new country.
INSTANTIATE_TEST_SUITE_P(
    AddressCodes, ClearingChain,
    testing::Values(
        ChainCase{"dbePais", "55", {"NMPAIS", "SGESTADO", "CDMUNICIPIO", "NMMUNICIPIO", "CDBAIRRO", "NMBAIENTOREV"},
                  {{"DSENDENTOREV", "Av. Ibirapuera, 2100"}}},
        ChainCase{"dbeEstado", "SP", {"CDMUNICIPIO", "NMMUNICIPIO", "CDBAIRRO", "NMBAIENTOREV"},
                  {{"CDPAIS", "0055"}, {"NMPAIS", "Brasil"}}},
        ChainCase{"dbeCdMuni", "1", {"NMMUNICIPIO", "CDBAIRRO", "NMBAIENTOREV"}, {{"SGESTADO", "SP"}, {"NMPAIS", "Brasil"}}},
        ChainCase{"dbeCdBairro", "2", {"NMBAIENTOREV"}, {{"CDMUNICIPIO", "0001"}, {"NMMUNICIPIO", "São Paulo"}}}),
    [](const testing::TestParamInfo<ChainCase>& p) { return std::string(p.param.edit); });

TEST_F(HeaderCodesWindow, ACountryTypedAndLeftIsPaddedNamedAndItsStateGone) {
    editOrder("0000000001");
    typeAndLeave(ui().dbePais, "55");
    // The name comes from the lookup on leaving, so the test waits for it before reading the rest.
    EXPECT_TRUE(QTest::qWaitFor([this] { return ui().dbeNmPais->text() == QStringLiteral("Brasil"); }));
    EXPECT_EQ(ui().dbePais->text(), QStringLiteral("0055"));
    // The lookup brings back only the country's own name. State, city and neighbourhood stay empty
    // until they are entered again.
    expectHeader({{"SGESTADO", ""}, {"CDMUNICIPIO", ""}, {"CDBAIRRO", ""}, {"NMBAIENTOREV", ""}});
    EXPECT_TRUE(host::DialogHook::messages().isEmpty()) << shownMessages();
}

// ---- the searches

struct SearchCase {
    const char* name;
    const char* order;
    const char* button;
    int deliveryType;  ///< picked (the header edited) first; -1: the order is only browsed
    int rows;          ///< rows the list shows
    // Compared with the whole text of each cell, in whatever column it stands, so it must occur
    // first in the row that is meant.
    const char* pick;  ///< text of a cell of the row to choose
    FieldTexts header;
    double freight;    ///< doValorFrete afterwards; -1: not the neighbourhood search
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class Search : public HeaderCodesWindow, public testing::WithParamInterface<SearchCase> {};

// Opens a search from its button, chooses a row by the text of a cell and checks which header
// fields the choice fills, clears or leaves alone.
TEST_P(Search, ListsTheDemoRowsAndCopiesTheChosenOne) {
    const SearchCase& c = GetParam();
    ASSERT_TRUE(select(c.order));
    if (c.deliveryType >= 0) {
        // Picking a delivery type changes the header, so the order is put in edit first. The rows
        // with -1 skip this on purpose, to show that choosing a row starts the edit.
        header().edit();
        pickDeliveryType(c.deliveryType);
    }
    // A value that no case expects: reading 0.0 afterwards then proves that the neighbourhood
    // search wrote a zero and did not merely leave the freight as it was.
    state.doValorFrete = 99;
    host::DialogHook::clearShown();
    // Stays -1 if the list never opens, which cannot be mistaken for a list without rows.
    int rows = -1;
    bool picked = false;
    // The answer runs inside the button click further down, while these locals are alive, so it
    // can capture them by reference.
    host::DialogHook::answer([&](QDialog& dialog) {
        auto* grid = dialog.findChild<QTableView*>(QStringLiteral("grdLista"));
        const QAbstractItemModel* model = grid->model();
        rows = model->rowCount();
        for (int row = 0; row < rows && !picked; ++row)
            for (int column = 0; column < model->columnCount() && !picked; ++column)
                if (model->index(row, column).data().toString() == QString::fromUtf8(c.pick)) {
                    // The row is what the search copies, so the first column is made current
                    // whichever column held the text. Setting `picked` then ends both loops.
                    grid->setCurrentIndex(model->index(row, 0));
                    picked = true;
                }
        // Pressed even when nothing matched, so that the dialog closes and the test can report the
        // missing text instead of waiting in an open list.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    QTest::mouseClick(button(c.button), Qt::LeftButton);
    EXPECT_EQ(rows, c.rows);
    ASSERT_TRUE(picked) << c.pick;
    EXPECT_TRUE(host::DialogHook::messages().isEmpty()) << shownMessages();
    EXPECT_TRUE(header().editing()) << "choosing edits the order";
    expectHeader(c.header);
    // Only the neighbourhood search works out the freight; -1 in the other rows skips this
    // comparison.
    if (c.freight >= 0) {
        EXPECT_EQ(state.doValorFrete, c.freight);
    }
}

// A choice clears what lies below it only when the code changes. Brasil chosen again keeps SP and
// the neighbourhood, unlike the same country typed, while Rio de Janeiro in place of SP empties
// the city and neighbourhood but keeps the country. A client address brings its whole chain with
// names, plus reference, contact and complement. The neighbourhood rows cover both freight
// results, 25.0 for Pinheiros and 0.0 for Centro.
INSTANTIATE_TEST_SUITE_P(
    DemoRows, Search,
    testing::Values(
        SearchCase{"Seller", "0000000001", "btnVend", -1, 3, "Bruno Comercial",
                   {{"CDVENDEDOR", "0002"}, {"NMFANVEN", "Bruno Comercial"}}, -1},
        SearchCase{"Type", "0000000001", "sbtTipoRece", -1, 3, "Transportadora",
                   {{"CDTPRECEOREV", "03"}, {"NMTPRECEOREV", "Transportadora"}}, -1},
        SearchCase{"Company", "0000000001", "btnPesqEmpresa", -1, 3, "Sabor Novo",
                   {{"CDEMPRESAORCA", "03"}, {"NMEMPRESA", "Sabor Novo"}}, -1},
        SearchCase{"DestinationBranchWithItsAddress", "0000000001", "btnFiliDest", 2, 2, "Filial Campinas",
                   {{"CDFILDESTENC", "0002"}, {"NMFILIAL", "Filial Campinas"}, {"DSENDENTOREV", "Av. Júlio de Mesquita, 450"}},
                   -1},
        SearchCase{"TheSameCountryKeepsTheRest", "0000000001", "btpPaisNorm", -1, 1, "Brasil",
                   {{"CDPAIS", "0055"}, {"NMPAIS", "Brasil"}, {"SGESTADO", "SP"}, {"CDBAIRRO", "0000000002"}}, -1},
        SearchCase{"StateOfTheCountry", "0000000001", "btpEstado", -1, 2, "Rio de Janeiro",
                   {{"SGESTADO", "RJ"}, {"CDPAIS", "0055"}, {"CDMUNICIPIO", ""}, {"CDBAIRRO", ""}}, -1},
        SearchCase{"CityOfTheState", "0000000001", "btpMunicipiClie", -1, 2, "Campinas",
                   {{"CDMUNICIPIO", "0002"}, {"NMMUNICIPIO", "Campinas"}, {"CDBAIRRO", ""}, {"NMBAIENTOREV", ""}}, -1},
        SearchCase{"NeighbourhoodWithFreight", "0000000001", "btnBairro", -1, 3, "Pinheiros",
                   {{"CDBAIRRO", "0000000001"}, {"NMBAIENTOREV", "Pinheiros"}}, 25.0},
        SearchCase{"NeighbourhoodWithoutFreight", "0000000001", "btnBairro", -1, 3, "Centro",
                   {{"CDBAIRRO", "0000000003"}, {"NMBAIENTOREV", "Centro"}}, 0.0},
        SearchCase{"ClientAddress", "0000000001", "sbtEndeClie", -1, 2, "Rua Vergueiro, 3000",
                   {{"DSENDENTOREV", "Rua Vergueiro, 3000"},
                    {"CDPAIS", "0055"},
                    {"NMPAIS", "Brasil"},
                    {"SGESTADO", "SP"},
                    {"CDMUNICIPIO", "0001"},
                    {"NMMUNICIPIO", "São Paulo"},
                    {"CDBAIRRO", "0000000003"},
                    {"NMBAIENTOREV", "Centro"},
                    {"DSREFENDOREV", "Depósito dos fundos"},
                    {"NMCONTCLIENC", "Sr. Almeida"},
                    {"DSCOMPENDORCEVE", "Portão 3"}},
                   -1}),
    [](const testing::TestParamInfo<SearchCase>& p) { return std::string(p.param.name); });

TEST_F(HeaderCodesWindow, ANewClientHasNoRegisteredAddressToChoose) {
    ASSERT_TRUE(select("0000000002"));  // Carla Mendes, not registered, delivered at the client
    window->showPage(window->tshFormulario());
    EXPECT_FALSE(ui().sbtEndeClie->isEnabled());
    // A click on the disabled button must have no effect at all: no list opens and the order is
    // not put in edit.
    QTest::mouseClick(ui().sbtEndeClie, Qt::LeftButton);
    EXPECT_TRUE(host::DialogHook::shown().empty()) << "no list opens";
    EXPECT_FALSE(header().editing());

    // Left over from a registered client, a client code lists nothing once "Novo Cliente" is chosen.
    ASSERT_TRUE(select("0000000001"));
    header().edit();
    // A radio button reacts only over its indicator and text, and the middle of a wide one may be
    // empty. The click therefore goes near the left edge, at half the height.
    QTest::mouseClick(ui().rbtNovoClie, Qt::LeftButton, {}, QPoint(8, ui().rbtNovoClie->height() / 2));
    EXPECT_FALSE(ui().sbtEndeClie->isEnabled());
    // Going back to the registered client enables the search again, so the choice of client kind
    // drives the button in both directions.
    QTest::mouseClick(ui().rbtJaCad, Qt::LeftButton, {}, QPoint(8, ui().rbtJaCad->height() / 2));
    EXPECT_TRUE(ui().sbtEndeClie->isEnabled());
}

// ---- a search button after its code failed

struct FailedCodeCase {
    const char* name;
    const char* edit;
    const char* button;
    const char* typed;
    const char* message;
};

void PrintTo(const FailedCodeCase& c, std::ostream* os) { *os << c.name; }

class SearchAfterAFailedCode : public HeaderCodesWindow, public testing::WithParamInterface<FailedCodeCase> {};

// A failed code sends the focus back to its edit, so clicking the search button leaves that edit
// once more. The click must open the search and not repeat the refusal, or the clerk could not
// look up the right code.
TEST_P(SearchAfterAFailedCode, OpensTheSearch) {
    const FailedCodeCase& c = GetParam();
    editOrder("0000000001");
    type(edit(c.edit), QString::fromLatin1(c.typed));
    {
        // The failure's box as the clerk meets it: modal, answered with OK.
        testing_support::RealBoxes boxes;
        // `RealBoxes` has switched the dialog hook off, so this Tab raises a true modal box with
        // its own focus moves.
        QTest::keyClick(edit(c.edit), Qt::Key_Tab);
        // The box is looked for every 5 ms and the former window is made active again after it
        // closes; 200 ms leaves room for the whole exchange.
        QTest::qWait(200);
        EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8(c.message)});
    }
    // The block above has ended, and with it `RealBoxes`, whose destructor arms the hook again.
    // Only from here on can an answer be registered for the search dialog.
    host::DialogHook::clearShown();
    bool opened = false;
    host::DialogHook::answer([&](QDialog&) { opened = true; });
    QTest::mouseClick(button(c.button), Qt::LeftButton);
    // Gives a second refusal time to appear, so that the empty message list below means something.
    QTest::qWait(100);
    EXPECT_TRUE(opened) << shownMessages();
    EXPECT_TRUE(host::DialogHook::messages().isEmpty()) << shownMessages();
}

// The typed codes match nothing in the demo data, "7" being looked up as type "07", so the first
// exit is sure to fail and the search starts from a refused code.
INSTANTIATE_TEST_SUITE_P(
    CodeFields, SearchAfterAFailedCode,
    testing::Values(FailedCodeCase{"Type", "dbeCdTipoRece", "sbtTipoRece", "7", "Tipo não cadastrado."},
                    FailedCodeCase{"Seller", "dbeVendedor", "btnVend", "77", "Vendedor não cadastrado."},
                    FailedCodeCase{"Company", "dbeCdEmpresa", "btnPesqEmpresa", "77", "Empresa não cadastrada."}),
    [](const testing::TestParamInfo<FailedCodeCase>& p) { return std::string(p.param.name); });

// ---- the client-address search's button

struct EnablingCase {
    const char* name;
    // Decides which orders are loaded: the ended order 0000000004 is found only with "7", the
    // others here with "1".
    const char* statuses;  ///< the filter's statuses
    const char* order;
    const char* sequence;
    bool formPage;
    int deliveryType;      ///< picked (the header edited) first; -1: the order is only browsed
    bool enabled;
};

void PrintTo(const EnablingCase& c, std::ostream* os) { *os << c.name; }

class ClientAddressSearchButton : public HeaderCodesWindow, public testing::WithParamInterface<EnablingCase> {};

// Sets up an order by status, sequence, page and delivery type, and checks the button. It must
// follow both the order being browsed and a type picked during an edit.
TEST_P(ClientAddressSearchButton, IsEnabledForAPendingMainOrderDeliveredAtTheClientOnly) {
    const EnablingCase& c = GetParam();
    ctx().Filtro.Situacao = QString::fromLatin1(c.statuses);
    // Reloads the list with the new statuses. The order can be selected only after this, because
    // SetUp loaded pending ones alone.
    window->sbtVerificarClick();
    ASSERT_TRUE(select(c.order, c.sequence));
    if (c.formPage) window->showPage(window->tshFormulario());
    if (c.deliveryType >= 0) {
        header().edit();
        pickDeliveryType(c.deliveryType);
    }
    EXPECT_EQ(ui().sbtEndeClie->isEnabled(), c.enabled);
}

// The button needs every condition at once: pending, sequence "00", a registered client and
// delivery at the client. Most rows break one of them, such as sequence "01" for the child order
// or a new client in 0000000002. The last three start from one type and pick another, so
// 0000000006, disabled at the buffet, becomes enabled on type 1.
INSTANTIATE_TEST_SUITE_P(
    Orders, ClientAddressSearchButton,
    testing::Values(EnablingCase{"AtTheClient", "1", "0000000001", "00", false, -1, true},
                    EnablingCase{"AtTheClientOnTheForm", "1", "0000000001", "00", true, -1, true},
                    EnablingCase{"AtANewClient", "1", "0000000002", "00", false, -1, false},
                    EnablingCase{"AtTheBuffet", "1", "0000000006", "00", false, -1, false},
                    EnablingCase{"AtTheBuffetOnTheForm", "1", "0000000006", "00", true, -1, false},
                    EnablingCase{"AChildOrder", "1", "0000000003", "01", true, -1, false},
                    EnablingCase{"AnEndedOrderAtTheClient", "7", "0000000004", "00", true, -1, false},
                    EnablingCase{"SwitchedToTheBuffet", "1", "0000000001", "00", true, 0, false},
                    EnablingCase{"SwitchedToAnotherBranch", "1", "0000000001", "00", true, 2, false},
                    EnablingCase{"SwitchedToTheClient", "1", "0000000006", "00", true, 1, true}),
    [](const testing::TestParamInfo<EnablingCase>& p) { return std::string(p.param.name); });

// ---- the address by delivery type, and stage "L"

struct FillCase {
    const char* name;
    const char* order;
    int deliveryType;
    const char* destination;  ///< typed into the destination branch and left; "" for none
    FieldTexts header;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class DeliveryTypeFill : public HeaderCodesWindow, public testing::WithParamInterface<FillCase> {};

// Picks a delivery type and checks that the address comes from the matching source: the order's
// own branch, the client, registered or new, or the destination branch.
TEST_P(DeliveryTypeFill, PickingTheTypeFillsTheAddressFromItsSource) {
    const FillCase& c = GetParam();
    editOrder(c.order);
    // Moves to another type first, so that the pick below is a real change. Order 0000000001
    // already stands at 1, and picking 1 directly would send no key and only read back the stored
    // address. On the way from 0 to 2 the combo also passes 1, whose address must then be
    // replaced.
    pickDeliveryType(c.deliveryType == 0 ? 1 : 0);
    pickDeliveryType(c.deliveryType);
    // Type 2 has no source until a branch is given. Leaving the code pads "2" to "0002" and brings
    // that branch's address.
    if (*c.destination) typeAndLeave(ui().dbeFiliDest, c.destination);
    QCoreApplication::processEvents();
    EXPECT_TRUE(host::DialogHook::messages().isEmpty()) << shownMessages();
    expectHeader(c.header);
}

// The own branch repeats its street as the reference, whereas another branch leaves the reference
// empty. That also proves the text of the former type was removed and did not linger.
INSTANTIATE_TEST_SUITE_P(
    Types, DeliveryTypeFill,
    testing::Values(
        FillCase{"AtTheBuffet", "0000000001", 0, "",
                 {{"DSENDENTOREV", "Rua dos Pinheiros, 1200"}, {"DSREFENDOREV", "Rua dos Pinheiros, 1200"},
                  {"NMBAIENTOREV", "Pinheiros"}, {"NMCONTCLIENC", "Regina Prado"}, {"DSCOMPENDORCEVE", "Loja térrea"}}},
        FillCase{"AtARegisteredClient", "0000000001", 1, "",
                 {{"DSENDENTOREV", "Av. Ibirapuera, 2100"}, {"DSREFENDOREV", "Em frente ao parque"},
                  {"NMBAIENTOREV", "Moema"}, {"CDBAIRRO", "0000000002"}, {"NMCONTCLIENC", "Dona Célia"}}},
        FillCase{"AtANewClient", "0000000002", 1, "",
                 {{"DSENDENTOREV", "Rua Harmonia, 45"}, {"DSREFENDOREV", "Casa amarela"}, {"NMBAIENTOREV", "Pinheiros"},
                  {"DSCOMPENDORCEVE", "Casa 2"}, {"NMCONTCLIENC", "Carla"}}},
        FillCase{"AtAnotherBranch", "0000000001", 2, "2",
                 {{"CDFILDESTENC", "0002"}, {"DSENDENTOREV", "Av. Júlio de Mesquita, 450"}, {"DSREFENDOREV", ""},
                  {"NMBAIENTOREV", "Cambuí"}, {"CDMUNICIPIO", "0002"}, {"NMCONTCLIENC", "Otávio Lima"}}}),
    [](const testing::TestParamInfo<FillCase>& p) { return std::string(p.param.name); });

// One address code emptied or mistyped under a given stage. The two values of `leave` cover the
// two places where a complete address is demanded: the exit of a code and the check made on
// Confirm.
struct StageCase {
    const char* name;
    const char* stage;
    const char* edit;     ///< the edit typed into
    const char* typed;
    bool leave;           ///< leave the edit, else run the address check as Confirm does
    const char* message;  ///< "" for none
};

void PrintTo(const StageCase& c, std::ostream* os) { *os << c.name; }

class CompleteAddress : public HeaderCodesWindow, public testing::WithParamInterface<StageCase> {};

TEST_P(CompleteAddress, IsDemandedCodeByCodeOnlyWithStageL) {
    const StageCase& c = GetParam();
    editOrder("0000000001");
    // Set before anything is typed, because the exit handler reads the stage when the edit is
    // left.
    setStage(c.stage);
    host::BoundLineEdit* typedInto = edit(c.edit);
    if (c.leave) {
        typeAndLeave(typedInto, c.typed);
    } else {
        type(typedInto, QString::fromUtf8(c.typed));
        // Runs with the focus still in the edit, so no exit handler has checked the code before
        // the address check does.
        host::runGuarded([this] { window->deliveryAddress().Vd_EnderecoEntrega(); });
    }
    const QString message = QString::fromUtf8(c.message);
    if (message.isEmpty()) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(host::DialogHook::messages().isEmpty()) << shownMessages();
        // An accepted address makes no claim on the focus, so the checks below apply to refusals
        // only.
        return;
    }
    ASSERT_TRUE(waitForMessage());
    EXPECT_EQ(host::DialogHook::messages(), QStringList{message});
    EXPECT_TRUE(QTest::qWaitFor([typedInto] { return typedInto->hasFocus(); }));
}

// The first two rows differ only in the stage, so the demand can be put down to "L". Emptying the
// city also empties the neighbourhood, yet the message names the city: the check goes down the
// chain and stops at the first gap. The last two rows leave an empty code, which the demo's own
// parameters accept for the country, as CountryLeftEmpty shows.
INSTANTIATE_TEST_SUITE_P(
    Stages, CompleteAddress,
    testing::Values(
        StageCase{"NoNeighbourhood", "L", "dbeCdBairro", "", false, "Bairro deve ser informado."},
        StageCase{"NoNeighbourhoodWithoutStageL", "N", "dbeCdBairro", "", false, ""},
        StageCase{"NoCity", "L", "dbeCdMuni", "", false, "Município deve ser informado."},
        StageCase{"NoStreet", "L", "dbeEndereco", "", false, "Endereço de entrega deve ser informado."},
        StageCase{"AnUnknownState", "L", "dbeEstado", "XX", false, "Estado não cadastrado."},
        StageCase{"ACountryLeftEmpty", "L", "dbePais", "", true, "País deve ser informado."},
        StageCase{"AStateLeftEmpty", "L", "dbeEstado", "", true, "Estado deve ser informado."}),
    [](const testing::TestParamInfo<StageCase>& p) { return std::string(p.param.name); });

// Checking a code looks it up and may write it and its name again. Such a write must not count as
// typing, or the country's check would empty the state, city and neighbourhood of a good address.
TEST_F(HeaderCodesWindow, AStoredAddressChecksWithoutLosingItsLowerCodes) {
    editOrder("0000000001");
    setStage("L");
    // Nothing was typed, so the stored codes have to pass as they are; on failure the recorded
    // messages say which one was refused.
    EXPECT_TRUE(host::runGuarded([this] { window->deliveryAddress().Vd_EnderecoEntrega(); })) << shownMessages();
    expectHeader({{"CDPAIS", "0055"}, {"NMPAIS", "Brasil"}, {"SGESTADO", "SP"}, {"CDMUNICIPIO", "0001"},
                  {"NMMUNICIPIO", "São Paulo"}, {"CDBAIRRO", "0000000002"}, {"NMBAIENTOREV", "Moema"}});
}

}  // namespace
