#pragma once
// A small record set and a shown window for the GUI tests, with the dialog hook armed: every box
// is recorded and a question nobody answered fails the test.

#include "data/record_set.h"
#include "host/controls/datasource.h"
#include "host/error_path.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

/// Failed comparisons of QStrings print the text, not its bytes.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace hosttest {

/// Types `text` key by key into whichever widget has the focus, as a user's keyboard does (a
/// grid's cell editor takes the keys once it is open).
inline void typeText(const char* text)
{
    for (const char* c = text; *c; ++c)
        QTest::keyClicks(QApplication::focusWidget(), QString(QLatin1Char(*c)));
}

/// One key to the widget that has the focus.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

inline data::FieldDefs itemFields()
{
    data::FieldDefs f{data::textField("CDPRODUTO", 4, "Código"), data::textField("NMPRODUTO", 20, "Nome"),
                      data::floatField("QTITEM", "Qtde"), data::textField("IDAPRES", 1, "Apresentação")};
    f[1].readOnly = true;
    f[2].displayFormat = "#,##0.00";
    return f;
}

class GuiTest : public testing::Test {
protected:
    void SetUp() override
    {
        host::DialogHook::arm();
        rows = std::make_unique<data::RecordSet>("cdsItem", itemFields());
        rows->createDataSet();
        for (auto [code, name, qt] : {std::tuple{"0001", "Bolo", 1.0}, {"0002", "Torta", 2.0}, {"0003", "Pão", 3.0}}) {
            rows->append();
            rows->field("CDPRODUTO").setValue(code);
            rows->field("NMPRODUTO").mutableDef().readOnly = false;
            rows->field("NMPRODUTO").setValue(name);
            rows->field("NMPRODUTO").mutableDef().readOnly = true;
            rows->field("QTITEM").setValue(qt);
            rows->field("IDAPRES").setValue("P");
            rows->post();
        }
        rows->mergeChangeLog();
        rows->first();
        source = std::make_unique<host::DataSource>(rows.get());
        window = std::make_unique<QWidget>();
        window->resize(640, 400);
    }

    void TearDown() override
    {
        const auto missed = host::DialogHook::unanswered();
        for (const host::ShownDialog& d : missed)
            ADD_FAILURE() << "unanswered: " << d.kind.toStdString() << " " << d.text.toStdString();
        window.reset();
        source.reset();
        rows.reset();
        host::DialogHook::disarm();
    }

    void show()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    std::unique_ptr<data::RecordSet> rows;
    std::unique_ptr<host::DataSource> source;
    std::unique_ptr<QWidget> window;
};

}  // namespace hosttest
