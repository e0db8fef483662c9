// Calculated fields, get-text / set-text handlers, display and edit formats, and what
// observers are told.
#include "record_set_fixture.h"

#include <gtest/gtest.h>

namespace data {
namespace {

using namespace testing_support;

// Loads the five sample rows into a record set whose calculation handler also records how often it
// ran and in which state. The counter keeps growing through a test, so only differences in it are
// meaningful.
class RecordSetFieldsTest : public testing::Test {
protected:
    RecordSet rs{"cdsItemOrcaEven", itemFields()};
    int calcRuns = 0;
    std::vector<DataSetState> calcStates;

    void SetUp() override
    {
        rs.onCalcFields = [this](RecordSet& r) {
            ++calcRuns;
            calcStates.push_back(r.state());
            r["VRTOTALITEM"].setValue(r["QTITEMORCEVE"].asFloat() * r["VRITEMORCEVE"].asFloat());
        };
        rs.setData(itemPacket(sampleItems()));
    }
};

TEST_F(RecordSetFieldsTest, CalculatedFieldsFollowTheRowBeingRead)
{
    EXPECT_DOUBLE_EQ(rs["VRTOTALITEM"].asFloat(), 20);
    const std::size_t total = rs.field("VRTOTALITEM").index();
    // Reading by position calculates from that row and leaves the cursor at 0: row 3 is 100 x 0.5
    // = 50, and row 1 is 1 x 30, shown as 30,00 by the field's display format.
    EXPECT_EQ(rs.valueAt(3, total), Value(50.0));
    EXPECT_EQ(rs.displayTextAt(1, total), "30,00");
    EXPECT_EQ(rs.recNo(), 0);
    // The handler sees CalcFields as the state while it runs, and Browse is back once the read is
    // done.
    for (DataSetState s : calcStates)
        EXPECT_EQ(s, DataSetState::CalcFields);
    EXPECT_EQ(rs.state(), DataSetState::Browse);

    // Reading the current row twice calculates once.
    rs.next();
    // Moving alone does not calculate; the first read does, and the second reuses its result.
    const int before = calcRuns;
    (void)rs["VRTOTALITEM"].value();
    (void)rs["VRTOTALITEM"].value();
    EXPECT_EQ(calcRuns, before + 1);

    // An edit recalculates from the edited values.
    rs.edit();
    // Row 1 holds 1 x 30. With the quantity at 2 the total is 60, and after cancel it is 30 again,
    // so a kept result must be dropped on both the change and the cancel.
    rs["QTITEMORCEVE"].setValue(2.0);
    EXPECT_DOUBLE_EQ(rs["VRTOTALITEM"].asFloat(), 60);
    rs.cancel();
    EXPECT_DOUBLE_EQ(rs["VRTOTALITEM"].asFloat(), 30);
}

TEST_F(RecordSetFieldsTest, OnlyCalculatedFieldsMayBeSetWhileCalculating)
{
    // NMPRODUTO is a stored field. The error thrown inside the handler reaches the reader of
    // VRTOTALITEM, and the record set must leave the CalcFields state on that path too.
    rs.onCalcFields = [](RecordSet& r) { r["NMPRODUTO"].setValue("x"); };
    try {
        (void)rs["VRTOTALITEM"].value();
        FAIL() << "no error";
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(), "O campo 'NMPRODUTO' não pode ser alterado durante o cálculo dos campos calculados.");
    }
    EXPECT_EQ(rs.state(), DataSetState::Browse);
    EXPECT_THROW(rs["VRTOTALITEM"].setValue(1.0), DataError);  // browsing
}

TEST_F(RecordSetFieldsTest, CalculatedTextIsCutToItsSize)
{
    FieldDefs fields = itemFields();
    FieldDef caption = textField("DSORCAEVEN", 8);
    caption.calculated = true;
    fields.push_back(caption);
    RecordSet header("cdsOrcaEvento", fields);
    header.onCalcFields = [](RecordSet& r) { r["DSORCAEVEN"].setValue(r["NRORCAEVENTO"].asString() + " - " + r["NMPRODUTO"].asString()); };
    header.setData(itemPacket(sampleItems()));
    // The size of 8 applies to calculated text as well: 0000000001 - Bolo is kept as its first 8
    // characters.
    EXPECT_EQ(header["DSORCAEVEN"].asString(), "00000000");
    EXPECT_EQ(header.data().fields().size(), 6u);  // calculated fields are neither stored nor sent
}

TEST_F(RecordSetFieldsTest, DisplayAndEditTextFollowTheFormats)
{
    struct Case {
        const char* field;
        Value value;
        const char* display;
        const char* edit;
    };
    // The quantity has both a display and an edit format, and only the first groups thousands;
    // VRITEMORCEVE has neither and shows the plain number. NRSEQORCAEVE has the fixed width 2, so
    // 1 gains a trailing blank. A null gives empty text and not 0,00.
    const std::vector<Case> cases{
        {"QTITEMORCEVE", Value(1234.5), "1.234,50", "1234,50"},
        {"QTITEMORCEVE", Value(), "", ""},
        {"VRITEMORCEVE", Value(0.5), "0,5", "0,5"},
        {"NRSEQORCAEVE", Value("1"), "1 ", "1 "},
        {"NMPRODUTO", Value("Crú"), "Crú", "Crú"},
    };
    rs.edit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        rs[c.field].setValue(c.value);
        EXPECT_EQ(rs[c.field].displayText(), c.display);
        EXPECT_EQ(rs[c.field].editText(), c.edit);
    }
}

TEST_F(RecordSetFieldsTest, SetTextParsesTheBrazilianWayAndRefusesBadInput)
{
    struct Case {
        const char* field;
        const char* text;
        Value stored;
        const char* error;
    };
    // The order of the cases matters: they write to the same row in one edit, and the two refused
    // texts expect the 12.5 left by the case before them. Empty text stores null, for numbers and
    // text alike.
    const std::vector<Case> cases{
        {"QTITEMORCEVE", "1.234,56", Value(1234.56), nullptr},
        {"QTITEMORCEVE", "", Value(), nullptr},
        {"QTITEMORCEVE", "12,5", Value(12.5), nullptr},
        {"QTITEMORCEVE", "abc", Value(12.5), "'abc' não é um valor numérico válido."},
        {"QTITEMORCEVE", "1,2,3", Value(12.5), "'1,2,3' não é um valor numérico válido."},
        {"NMPRODUTO", "Preparado", Value("Preparado"), nullptr},
        {"NMPRODUTO", "", Value(), nullptr},
    };
    rs.edit();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.text);
        if (c.error) {
            try {
                rs[c.field].setText(c.text);
                ADD_FAILURE() << "no error";
            } catch (const DataError& e) {
                EXPECT_STREQ(e.what(), c.error);
            }
        } else {
            rs[c.field].setText(c.text);
        }
        EXPECT_EQ(rs[c.field].value(), c.stored);
    }
    RecordSet dated("datas", {dateField("DTLIBPRODORE")});
    dated.createDataSet();
    dated.append();
    dated["DTLIBPRODORE"].setText("18/12/2026");
    EXPECT_EQ(dated["DTLIBPRODORE"].displayText(), "18/12/2026");
    try {
        dated["DTLIBPRODORE"].setText("32/13/2026");
        FAIL() << "no error";
    } catch (const DataError& e) {
        EXPECT_STREQ(e.what(), "'32/13/2026' não é uma data válida.");
    }
    EXPECT_EQ(dated["DTLIBPRODORE"].displayText(), "18/12/2026");
}

TEST_F(RecordSetFieldsTest, GetTextAndSetTextHandlers)
{
    // The presentation code shown by name and typed by name, as the item grid does.
    FieldDefs fields = itemFields();
    fields.push_back(fixedField("IDAPRPROENTR", 1));
    RecordSet items("cdsItemOrcaEven", fields);
    items.createDataSet();
    Field& presentation = items["IDAPRPROENTR"];
    // The handler must read through the field it is given: displayTextAt below asks for row 0
    // while the cursor is on row 1, and each row must show its own code. Codes other than C and P
    // are shown as they are.
    presentation.onGetText = [](const Field& f, bool) {
        const std::string code = f.asString();
        return code == "C" ? std::string("Crú") : code == "P" ? std::string("Preparado") : code;
    };
    presentation.onSetText = [](Field& f, std::string_view text) { f.setValue(text == "Crú" ? "C" : text == "Preparado" ? "P" : ""); };
    items.append();
    presentation.setText("Crú");
    EXPECT_EQ(presentation.asString(), "C");
    EXPECT_EQ(presentation.displayText(), "Crú");
    items.post();
    items.append();
    presentation.setText("Preparado");
    items.post();
    EXPECT_EQ(items.displayTextAt(0, presentation.index()), "Crú");
    EXPECT_EQ(items.displayTextAt(1, presentation.index()), "Preparado");

    // Detached, the plain text shows again.
    auto saved = std::move(presentation.onGetText);
    // A moved-from std::function is left in an unspecified state, so it is cleared explicitly.
    presentation.onGetText = nullptr;
    EXPECT_EQ(presentation.displayText(), "P");
    presentation.onGetText = saved;
    EXPECT_EQ(presentation.displayText(), "Preparado");
}

TEST_F(RecordSetFieldsTest, ReadOnlyFieldsRefuseTyping)
{
    rs.field("NMPRODUTO").mutableDef().readOnly = true;
    rs.edit();
    EXPECT_THROW(rs["NMPRODUTO"].setText("x"), DataError);
    EXPECT_EQ(rs["NMPRODUTO"].asString(), "Bolo");
}

// One notification as received; row and field are -1 where they do not apply.
struct Heard {
    Notification what;
    int row;
    int field;
    bool operator==(const Heard&) const = default;
};

// Lets a failed comparison print readable lists; the kind appears as its enum number.
std::ostream& operator<<(std::ostream& out, const Heard& h)
{
    return out << "{" << static_cast<int>(h.what) << "," << h.row << "," << h.field << "}";
}

TEST_F(RecordSetFieldsTest, ObserversHearEveryChangeWithVisiblePositions)
{
    using N = Notification;
    std::vector<Heard> heard;
    const int id = rs.subscribe([&](N what, int row, int field) { heard.push_back({what, row, field}); });
    const int product = static_cast<int>(rs.field("NMPRODUTO").index());

    struct Case {
        const char* name;
        std::function<void(RecordSet&)> action;
        std::vector<Heard> expected;
    };
    // Positions are those of the visible rows: with five loaded, an appended row is 5. Cancelling
    // it removes 5 and scrolls back to row 1, where the append began; deleting the last row, 4,
    // scrolls to 3. Posting an untouched row is still told as RowChanged. While controls are
    // disabled nothing is told, and enabling them sends one DataReplaced for all that happened.
    const std::vector<Case> cases{
        {"scroll", [](RecordSet& r) { r.moveTo(2); }, {{N::Scrolled, 2, -1}}},
        {"edit", [&](RecordSet& r) { r.moveTo(1); r.edit(); r["NMPRODUTO"].setValue("X"); },
         {{N::Scrolled, 1, -1}, {N::StateChanged, -1, -1}, {N::FieldChanged, 1, product}}},
        {"post", [](RecordSet& r) { r.moveTo(1); r.edit(); r.post(); },
         {{N::Scrolled, 1, -1}, {N::StateChanged, -1, -1}, {N::RowChanged, 1, -1}, {N::StateChanged, -1, -1}}},
        {"append", [](RecordSet& r) { r.append(); },
         {{N::RowInserted, 5, -1}, {N::StateChanged, -1, -1}, {N::Scrolled, 5, -1}}},
        {"append and cancel", [](RecordSet& r) { r.moveTo(1); r.append(); r.cancel(); },
         {{N::Scrolled, 1, -1}, {N::RowInserted, 5, -1}, {N::StateChanged, -1, -1}, {N::Scrolled, 5, -1},
          {N::RowRemoved, 5, -1}, {N::StateChanged, -1, -1}, {N::Scrolled, 1, -1}}},
        {"delete", [](RecordSet& r) { r.moveTo(4); r.remove(); }, {{N::Scrolled, 4, -1}, {N::RowRemoved, 4, -1}, {N::Scrolled, 3, -1}}},
        {"filter", [](RecordSet& r) { r.setFilter("NRSEQORCAEVE = '01'"); r.setFiltered(true); }, {{N::DataReplaced, -1, -1}}},
        {"new data", [](RecordSet& r) { r.setData(itemPacket(sampleItems())); }, {{N::DataReplaced, -1, -1}}},
        {"close and open", [](RecordSet& r) { r.close(); r.createDataSet(); },
         {{N::Closed, -1, -1}, {N::StateChanged, -1, -1}, {N::Opened, -1, -1}, {N::StateChanged, -1, -1}}},
        {"suspended", [](RecordSet& r) { r.disableControls(); r.moveTo(3); r.edit(); r.post(); r.enableControls(); },
         {{N::DataReplaced, -1, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings each case to the same start, unfiltered with fresh rows, even if the case before
        // left an edit open. The list is cleared last because these calls notify too.
        rs.close();
        rs.setFilter("");
        rs.setFiltered(false);
        rs.setData(itemPacket(sampleItems()));
        heard.clear();
        c.action(rs);
        EXPECT_EQ(heard, c.expected);
    }

    rs.unsubscribe(id);
    heard.clear();
    // The last case left the cursor on row 3, so this is a real move that a subscriber would hear.
    rs.moveTo(0);
    EXPECT_TRUE(heard.empty());
}

TEST_F(RecordSetFieldsTest, NewRecordDefaultsAreNotHeardAsEdits)
{
    std::vector<Notification> heard;
    rs.subscribe([&](Notification what, int, int) { heard.push_back(what); });
    rs.onNewRecord = [](RecordSet& r) { r["NMPRODUTO"].setValue("Padrão"); };
    rs.afterInsert = [](RecordSet& r) { r["NRITEMORCEVE"].setValue("0000000006"); };
    rs.append();
    // Both handlers set a field, yet one FieldChanged is expected: the default from onNewRecord
    // goes in silently, while the value set by afterInsert is told between the state change and
    // the scroll.
    EXPECT_EQ(heard, (std::vector<Notification>{Notification::RowInserted, Notification::StateChanged,
                                                Notification::FieldChanged, Notification::Scrolled}));
    EXPECT_EQ(rs["NMPRODUTO"].asString(), "Padrão");
}

}  // namespace
}  // namespace data
