// Bound edits, date, number and spin edits, check box, radio group and combo box over a record set.

#include "gui_fixture.h"

#include "data/number_format.h"

#include "host/controls/dateedit.h"
#include "host/controls/dbcheckbox.h"
#include "host/controls/dbcombobox.h"
#include "host/controls/dbedit.h"
#include "host/controls/dbmemo.h"
#include "host/controls/dbradiogroup.h"
#include "host/controls/dbrichmemo.h"
#include "host/controls/maskedit.h"
#include "host/controls/numberedit.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <vector>

namespace {

// Sets up one posted record, a data source over it and a window where the tests place their
// controls. The controls get the window as parent, which owns them, so the tests keep plain
// pointers.
class BoundControls : public hosttest::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        header = std::make_unique<data::RecordSet>(
            "cdsHeader", data::FieldDefs{data::textField("NMCLIE", 10, "Cliente"), data::dateField("DTENTREGA"),
                                         data::floatField("VRTOTAL"), data::textField("IDSIM", 1),
                                         data::textField("IDTIPO", 1), data::memoField("TXOBS"),
                                         data::textField("NMCONTATO", 30), data::textField("NRINSCRICAO", 14)});
        // The number edit's test relies on this format for its thousands separator and two
        // decimals.
        header->field("VRTOTAL").mutableDef().displayFormat = "#,##0.00";
        header->createDataSet();
        header->append();
        header->field("NMCLIE").setValue("Ana");
        header->field("IDSIM").setValue("N");
        header->field("IDTIPO").setValue("E");
        header->field("NMCONTATO").setValue("Carla");
        // Posting returns the set to Browse, so a later change to Edit can be put down to the
        // control under test. It also makes these values the ones that a cancel brings back.
        header->post();
        header->mergeChangeLog();
        headerSource = std::make_unique<host::DataSource>(header.get());
        layout = new QVBoxLayout(window.get());
        // A plain edit bound to nothing, which gives the focus somewhere to go when a control is
        // left. It is created first, so Tab leads from it to the control added next.
        sink = new QLineEdit(window.get());
        layout->addWidget(sink);
    }

    // Works for any control that has setDataSource and setDataField. The control shows the
    // record's current value once both are set.
    template <class W>
    W* add(const char* field)
    {
        auto* w = new W(window.get());
        layout->addWidget(w);
        w->setDataSource(headerSource.get());
        w->setDataField(QString::fromLatin1(field));
        return w;
    }

    void leaveTo(QWidget* from)
    {
        sink->setFocus();
        // Lets events queued by the focus change run before the test looks at the result.
        QApplication::processEvents();
        (void)from;
    }

    // The source holds a bare pointer to the record set. Members are destroyed in reverse order,
    // so declaring the source second makes it go first.
    std::unique_ptr<data::RecordSet> header;
    std::unique_ptr<host::DataSource> headerSource;
    QVBoxLayout* layout = nullptr;
    QLineEdit* sink = nullptr;
};

TEST_F(BoundControls, DBEditShowsTheFieldAndTypingEditsTheRecord)
{
    auto* edit = add<host::DBEdit>("NMCLIE");
    show();
    EXPECT_EQ(edit->text(), QStringLiteral("Ana"));
    EXPECT_EQ(edit->maxLength(), 10) << "the field's size";
    edit->setFocus();
    // Puts the cursor behind "Ana", so that the typed text is added at the end.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, " Lu");
    EXPECT_EQ(header->state(), data::DataSetState::Edit);
    // The field already follows the typing before the post; posting then keeps the same value.
    EXPECT_EQ(header->field("NMCLIE").asString(), "Ana Lu");
    header->post();
    EXPECT_EQ(header->field("NMCLIE").asString(), "Ana Lu");
    header->edit();
    header->field("NMCLIE").setValue("Bia");
    EXPECT_EQ(edit->text(), QStringLiteral("Bia")) << "a change by code shows at once";
}

// The default modifier lets a table write a plain key as {Qt::Key_Home}.
struct KeyStroke {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// One way of starting an edit. The keys in select must leave the record set browsing; editKey and
// typed then change the text, and stored is expected both in the control and in the field.
struct TypingCase {
    const char* name;
    bool tabIn;                     ///< focus by Tab, which selects the whole text
    std::vector<KeyStroke> select;  ///< cursor moves and selections: no typing
    Qt::Key editKey;                ///< Delete or Backspace; Key_unknown for none
    const char* typed;
    const char* stored;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.name; }

class BoundTyping : public BoundControls, public testing::WithParamInterface<TypingCase> {};

// The record set browses, holding "Carla": the first key that changes the text puts it into
// edit and must act on the text, cursor and selection the user sees.
TEST_P(BoundTyping, TheKeyThatStartsTheEditActsOnWhatIsShown)
{
    const TypingCase& c = GetParam();
    auto* edit = add<host::DBEdit>("NMCONTATO");
    show();
    // Tab and setFocus differ in what they leave selected, so both ways in are needed. The
    // assertion makes sure that Tab really reached the edit and did not stop at another widget.
    if (c.tabIn) {
        sink->setFocus();
        hosttest::press(Qt::Key_Tab);
        ASSERT_TRUE(edit->hasFocus());
    } else {
        edit->setFocus();
    }
    for (const KeyStroke& k : c.select)
        QTest::keyClick(edit, k.key, k.modifiers);
    // ASSERT stops here, because the rest would prove nothing if moving the cursor had already
    // started the edit.
    ASSERT_EQ(header->state(), data::DataSetState::Browse) << "moving and selecting is no typing";
    if (c.editKey != Qt::Key_unknown)
        hosttest::press(c.editKey);
    hosttest::typeText(c.typed);
    EXPECT_EQ(header->state(), data::DataSetState::Edit);
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.stored));
    EXPECT_EQ(header->field("NMCONTATO").asString(), c.stored);
}

const KeyStroke selectAll{Qt::Key_A, Qt::ControlModifier};

// If entering edit reloaded the text and lost the cursor or selection, these results would change.
// Home and two Shift+Right select "Ca", which "Ma" replaces to give "Marla". With the cursor after
// "Ca", Backspace takes the first a and leaves "Crla". After Tab the whole text is selected, so
// "Bia" replaces it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundTyping,
    testing::Values(TypingCase{"overTheWholeText", false, {selectAll}, Qt::Key_unknown, "Carla Mendes", "Carla Mendes"},
                    TypingCase{"overTheFirstLetters",
                               false,
                               {{Qt::Key_Home}, {Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier}},
                               Qt::Key_unknown,
                               "Ma",
                               "Marla"},
                    TypingCase{"atTheCursor", false, {{Qt::Key_Home}}, Qt::Key_unknown, "A ", "A Carla"},
                    TypingCase{"deleteTakesTheSelection", false, {selectAll}, Qt::Key_Delete, "", ""},
                    TypingCase{"backspaceAtTheCursor", false, {{Qt::Key_Home}, {Qt::Key_Right}, {Qt::Key_Right}}, Qt::Key_Backspace,
                               "", "Crla"},
                    TypingCase{"overWhatTabSelected", true, {}, Qt::Key_unknown, "Bia", "Bia"}),
    [](const auto& p) { return std::string(p.param.name); });

// Disabling the source blanks the control but leaves the record alone. Typing must neither start
// an edit nor leave a character behind.
TEST_F(BoundControls, ADisabledSourceShowsAndEditsNothing)
{
    auto* edit = add<host::DBEdit>("NMCLIE");
    show();
    headerSource->setEnabled(false);
    EXPECT_TRUE(edit->text().isEmpty());
    edit->setFocus();
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(header->state(), data::DataSetState::Browse);
    EXPECT_TRUE(edit->text().isEmpty());
}

TEST_F(BoundControls, DateEditEmptyIsDateZeroAndABadDateIsRefused)
{
    auto* date = add<host::DateEdit>("DTENTREGA");
    show();
    EXPECT_TRUE(date->isEmpty());
    EXPECT_FALSE(date->GetDate().has_value());
    date->setFocus();
    QTest::keyClick(date, Qt::Key_Home);
    QTest::keyClicks(date, "18122026");
    EXPECT_EQ(header->field("DTENTREGA").asDate(), data::parseDate("18/12/2026"));
    EXPECT_EQ(date->toolTip(), QStringLiteral("sexta-feira"));
    leaveTo(date);
    EXPECT_TRUE(host::DialogHook::messages().isEmpty());

    date->setFocus();
    QTest::keyClick(date, Qt::Key_Home);
    QTest::keyClicks(date, "31022026");
    EXPECT_FALSE(date->IsDateValid());
    sink->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return date->hasFocus(); }));
    (void)QTest::qWaitFor([&] { return host::DialogHook::messages() == QStringList{QStringLiteral("Data inválida.")}; });
    ASSERT_EQ(host::DialogHook::messages(), QStringList{QStringLiteral("Data inválida.")});
    EXPECT_EQ(header->field("DTENTREGA").asDate(), data::parseDate("31/12/2026"))
        << "the field holds the last text that read as a date (\"31/12\" on the way to \"31/02\")";
    EXPECT_THROW(date->CheckValidDate(), host::AbortError);
}

TEST_F(BoundControls, UnboundDateEditGivesNoDateForAnEmptyText)
{
    // Lives on the stack although the window is its parent. It is destroyed at the end of the test
    // and then takes itself off the window's list of children, so it is not deleted twice.
    host::DateEdit date(window.get());
    EXPECT_TRUE(date.isEmpty());
    EXPECT_FALSE(date.GetDate());
    EXPECT_NO_THROW(date.CheckValidDate());
    date.SetDate(data::parseDate("01/01/2027"));
    EXPECT_EQ(date.date(), QDate(2027, 1, 1));
    EXPECT_EQ(date.Text(), QStringLiteral("01/01/2027"));
    date.SetDate(std::nullopt);
    EXPECT_TRUE(date.isEmpty());
    // The index runs from 0 for Sunday to 6 for Saturday, the same numbering as Date::weekDay.
    EXPECT_EQ(host::DateEdit::weekDayName(0), QStringLiteral("domingo"));
    EXPECT_EQ(host::DateEdit::weekDayName(6), QStringLiteral("sábado"));
}

TEST_F(BoundControls, NumberEditTakesDigitsAndOneCommaAndShowsTheBrazilianForm)
{
    auto* number = add<host::NumberEdit>("VRTOTAL");
    show();
    number->setFocus();
    // The letter, the second comma and the minus are dropped as they are typed, which leaves
    // "1234,56".
    QTest::keyClicks(number, "12a34,5,6-");
    EXPECT_EQ(number->text(), QStringLiteral("1234,56"));
    EXPECT_DOUBLE_EQ(header->field("VRTOTAL").asFloat(), 1234.56);
    leaveTo(number);
    // The thousands dot comes when the focus leaves; during typing the text stays plain, so the
    // cursor has no separators to jump over.
    EXPECT_EQ(number->text(), QStringLiteral("1.234,56"));
}

TEST_F(BoundControls, MaskEditStoresWithoutLiteralsWhenTheMaskSaysSo)
{
    host::MaskEdit hour(window.get());
    layout->addWidget(&hour);
    // The mask has three parts divided by semicolons: the pattern, whether literals are stored,
    // and the character for an empty place. With 0 in the middle the colon is shown but left out
    // of Text().
    hour.setEditMask(QStringLiteral("99:99;0; "));
    show();
    hour.setFocus();
    QTest::keyClick(&hour, Qt::Key_Home);
    QTest::keyClicks(&hour, "1005");
    EXPECT_EQ(hour.Text(), QStringLiteral("1005")) << "zeros are kept";
    hour.setValueText(QStringLiteral("0830"));
    EXPECT_EQ(hour.displayText(), QStringLiteral("08:30"));
    hour.setValueText(QString());
    EXPECT_TRUE(hour.Text().isEmpty());
}

// The person's pattern has 11 places and the company's 14. Both leave the punctuation out of the
// stored value and show empty places as an underscore.
const char* const personMask = "999.999.999-99;0;_";
const char* const companyMask = "99.999.999/9999-99;0;_";

struct MaskSwitchCase {
    const char* name;
    bool bound;
    const char* stored;      ///< the field's value, or the value given to the unbound edit
    const char* firstMask;   ///< "" for none
    const char* secondMask;
    const char* shown;       ///< under the second mask
};

void PrintTo(const MaskSwitchCase& c, std::ostream* out) { *out << c.name; }

class MaskSwitch : public BoundControls, public testing::WithParamInterface<MaskSwitchCase> {};

// A registration number's mask follows its kind (person or company) at run time: the edit shows
// the stored characters under the new mask and stores nothing by itself.
TEST_P(MaskSwitch, ShowsTheStoredValueUnderTheNewMask)
{
    const MaskSwitchCase& c = GetParam();
    host::MaskEdit* edit = nullptr;
    // A bound edit takes its value from a posted record, so the field has it before the control
    // exists. An unbound edit is given its value by hand, after the first mask and before the
    // second.
    if (c.bound) {
        header->edit();
        header->field("NRINSCRICAO").setValue(c.stored);
        header->post();
        edit = add<host::MaskEdit>("NRINSCRICAO");
    } else {
        edit = new host::MaskEdit(window.get());
        layout->addWidget(edit);
    }
    show();
    if (*c.firstMask)
        edit->setEditMask(QString::fromUtf8(c.firstMask));
    if (!c.bound)
        edit->setValueText(QString::fromUtf8(c.stored));
    edit->setEditMask(QString::fromUtf8(c.secondMask));
    EXPECT_EQ(edit->displayText(), QString::fromUtf8(c.shown));
    // Changing the mask may alter what is shown, but not the stored characters or the record's
    // state. In the unbound cases the field was never written and reads as "".
    EXPECT_EQ(edit->Text(), QString::fromUtf8(c.stored));
    EXPECT_EQ(header->state(), data::DataSetState::Browse);
    EXPECT_EQ(header->field("NRINSCRICAO").asString(), c.bound ? c.stored : "");
}

// Eleven digits under the company mask fill 32.165.498/700 and leave three places empty. The
// 14-digit number does not fit the 11 places of the person mask, so the second mask must start
// from the stored value: the text shown before had already lost three digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskSwitch,
    testing::Values(MaskSwitchCase{"boundGetsAMask", true, "32165498700", "", personMask, "321.654.987-00"},
                    MaskSwitchCase{"boundPersonToCompany", true, "32165498700", personMask, companyMask, "32.165.498/700_-__"},
                    MaskSwitchCase{"boundCompanyNumberCutByThePersonMask", true, "12345678000195", personMask, companyMask,
                                   "12.345.678/0001-95"},
                    MaskSwitchCase{"boundTimeWithBlankSpace", true, "0830", "", "99:99;0; ", "08:30"},
                    MaskSwitchCase{"unboundGetsAMask", false, "32165498700", "", personMask, "321.654.987-00"},
                    MaskSwitchCase{"unboundPersonToCompany", false, "32165498700", personMask, companyMask, "32.165.498/700_-__"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(BoundControls, CheckBoxRadioGroupAndComboBoxStoreTheirValues)
{
    auto* check = add<host::DBCheckBox>("IDSIM");
    auto* group = add<host::DBRadioGroup>("IDTIPO");
    // Values and items pair up by position, so choosing the second button, "Retirada", stores "R".
    group->setValues({QStringLiteral("E"), QStringLiteral("R")});
    group->setItems({QStringLiteral("Entrega"), QStringLiteral("Retirada")});
    auto* combo = add<host::DBComboBox>("NMCLIE");
    combo->addItems({QStringLiteral("Ana"), QStringLiteral("Bia")});
    combo->setValues({QStringLiteral("Ana"), QStringLiteral("Bia")});
    show();
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(group->itemIndex(), 0);
    EXPECT_EQ(combo->currentIndex(), 0);

    check->click();
    EXPECT_EQ(header->state(), data::DataSetState::Edit);
    EXPECT_EQ(header->field("IDSIM").asString(), "S");
    EXPECT_TRUE(check->isChecked());

    // The buttons are found by object name and numbered from 0, so item1 is the second one.
    group->findChild<QRadioButton*>(QStringLiteral("item1"))->click();
    EXPECT_EQ(header->field("IDTIPO").asString(), "R");

    combo->setCurrentIndex(1);
    // Qt emits activated for a user's choice, not for setCurrentIndex, so the test emits it itself
    // to stand in for the user.
    emit combo->activated(1);
    EXPECT_EQ(header->field("NMCLIE").asString(), "Bia");

    // One cancel takes back the changes of all three controls, and each must return to the
    // record's old value without being touched.
    header->cancel();
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(group->itemIndex(), 0);
    EXPECT_EQ(combo->currentIndex(), 0);
}

// A memo starts the edit and fills its field while typing, just as the single-line edits do.
TEST_F(BoundControls, MemoStoresItsLines)
{
    auto* memo = add<host::DBMemo>("TXOBS");
    show();
    memo->setFocus();
    QTest::keyClicks(memo, "linha");
    EXPECT_EQ(header->field("TXOBS").asString(), "linha");
    EXPECT_EQ(header->state(), data::DataSetState::Edit);
}

TEST_F(BoundControls, ARichMemoStoresPlainTextUnlessTheTextIsFormatted)
{
    auto* memo = add<host::DBRichMemo>("TXOBS");
    memo->setRichText(true);
    show();
    const auto stored = [this] { return QString::fromStdString(header->field("TXOBS").asString()); };
    const auto load = [this](const QString& text) {
        header->cancel();
        header->edit();
        header->field("TXOBS").setValue(data::Value(text.toStdString()));
        header->post();
        QApplication::processEvents();
    };

    // Typed without formatting: the plain text.
    memo->setFocus();
    QTest::keyClicks(memo, "Sem gluten");
    EXPECT_EQ(stored(), QStringLiteral("Sem gluten"));

    // Part of it bold: the editor's HTML.
    QTextCursor cursor(memo->document());
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);
    EXPECT_TRUE(Qt::mightBeRichText(stored())) << stored().toStdString();
    EXPECT_TRUE(stored().contains(QStringLiteral("font-weight:700"))) << stored().toStdString();

    // A remark stored as a whole HTML document without formatting becomes its plain text when edited.
    QTextDocument saved;
    saved.setPlainText(QStringLiteral("Montar mesas"));
    load(saved.toHtml());
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, " cedo");
    EXPECT_EQ(stored(), QStringLiteral("Montar mesas cedo"));

    // Plain text that would be read back as HTML is kept as HTML, so it reads back as typed.
    load(QString());
    QTest::keyClicks(memo, "<b>fragil</b>");
    EXPECT_TRUE(Qt::mightBeRichText(stored()));
    load(stored());
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("<b>fragil</b>"));
}

}  // namespace
