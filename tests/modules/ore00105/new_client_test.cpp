// Screen ORE00105 over the demo order 0001/0000000002/00, taken for a client not registered yet:
// the form edits the caller's row in place, the persons page edits the caller's persons, and
// registering saves the data and writes the new client's code back.

#include "demo_server.h"

#include "host/consiste.h"
#include "host/controls/datasource.h"
#include "host/controls/dbedit.h"
#include "host/controls/dbradiogroup.h"
#include "host/controls/maskedit.h"
#include "host/error_path.h"
#include "host/forms/pagecontrol.h"
#include "host/forms/tfrmpadrao.h"
#include "host/host_services.h"
#include "host/net_connection.h"
#include "host/screen_modules.h"

#include "data/record_set.h"

#include <QDialog>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using host::DialogHook;

// Opens the real ORE00105 module through LoadBPL and works in its screen while that call is
// running. The fixture plays the order screen: it owns the client and persons record sets, fills
// them from the server in load(), and hands the module references to their data sources, so what
// the screen does is seen in these same objects afterwards. open() queues the test's steps before
// it loads the module. SetUp has to arm the dialog hook, log in and install the module loader
// before a test can do any of this.
class NewClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogHook::arm();
        testing_support::logInAsAdministrator(services);
        modules.installLoader();
        load();
    }
    void TearDown() override
    {
        // Fails a test that left a dialog unanswered or queued an answer no dialog used, even if
        // its own checks passed.
        EXPECT_TRUE(DialogHook::unanswered().empty());
        EXPECT_EQ(DialogHook::pending(), 0u);
    }

    /// The order's new-client data as saved, as the order screen holds them.
    void load()
    {
        // The reply is an array with the client's packet first and the persons' second. setData
        // replaces what the sets held, so a test can call load() again to see the server's state.
        host::NetConnection net(services, QStringLiteral("ORE00105.rdmNovoCliente"));
        const rpc::Variant saved = net.callChecked(QStringLiteral("GetNovoCliente"), {"0001", "0000000002", "00"});
        client.setData(saved.asArray().at(0).asPacket());
        persons.setData(saved.asArray().at(1).asPacket());
    }

    /// Opens the screen as the order screen does (with the client row put into edit first) and
    /// lets `drive` work in it.
    void open(bool registerClient, const std::function<void(host::TfrmPadrao&)>& drive)
    {
        client.edit();
        // `drive` is captured by reference, which holds because the handler runs before LoadBPL
        // below returns.
        DialogHook::answer([&](QDialog& frame) {
            QApplication::setActiveWindow(&frame);
            auto* screen = frame.findChild<host::TfrmPadrao*>();
            // ASSERT leaves the handler, not the test; the caller's checks after open() still run.
            ASSERT_NE(screen, nullptr);
            drive(*screen);
        });
        // The module reads its parameters by position: title, branch, order number, sequence, the
        // registering flag, then the client's and the persons' data sources.
        services.LoadBPL(QStringLiteral("ORE00105"),
                         {QStringLiteral("Encomenda"), QStringLiteral("0001"), QStringLiteral("0000000002"),
                          QStringLiteral("00"), registerClient, host::moduleRef(&clientSource),
                          host::moduleRef(&personsSource)});
    }

    template <class T>
    static T* control(host::TfrmPadrao& screen, const char* name)
    {
        // A missing control is reported under its name and null is returned, so the failure tells
        // which name no longer matches the form.
        T* found = screen.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The order of these members matters. `modules` is built on `services`, and each data source
    // holds the address of its record set; members are constructed from top to bottom and
    // destroyed in reverse, so what is referred to outlives what refers to it.
    host::HostServices services;
    host::ScreenModules modules{services, {QStringLiteral(TEST_MODULES_DIR)}};
    data::RecordSet client{"cdsEndeNovoClie"};
    data::RecordSet persons{"cdsInteclieOrev"};
    host::DataSource clientSource{&client};
    host::DataSource personsSource{&persons};
};

TEST_F(NewClientTest, ShowsTheSavedClientWithTheMaskOfItsRegistrationKind)
{
    QString address, registration, companyMask;
    QWidget* page = nullptr;
    open(false, [&](host::TfrmPadrao& screen) {
        // `page` serves as a flag and is only compared with null later, as the screen may be gone
        // once open() has returned.
        page = screen.pgcPadrao()->activePage() == screen.tshFormulario() ? screen.tshFormulario() : nullptr;
        address = control<host::DBEdit>(screen, "dbeEndereco")->text();
        registration = control<host::MaskEdit>(screen, "medInscricao")->text();
        auto* kind = control<host::DBRadioGroup>(screen, "drgTpInscricao");
        for (QRadioButton* button : kind->findChildren<QRadioButton*>()) {
            if (button->text().startsWith(QStringLiteral("Pessoa Jurídica")))
                QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));  // on its mark
        }
        // Read after the click, since the mask follows the kind of registration chosen.
        companyMask = control<host::MaskEdit>(screen, "medInscricao")->editMask();
    });
    EXPECT_NE(page, nullptr) << "the form page was not in front";
    EXPECT_EQ(address, QStringLiteral("Rua Harmonia, 45"));
    // The saved number 32165498700 shown through the mask for a person.
    EXPECT_EQ(registration, QStringLiteral("321.654.987-00"));
    // The click on the radio button wrote "J" into the caller's row without any post by the test.
    EXPECT_EQ(client.field("IDTPINJUORCA").asString(), "J");
    EXPECT_EQ(companyMask, host::PictPess(QStringLiteral("J")));
}

TEST_F(NewClientTest, WhatIsTypedStaysInTheCallersRecordSets)
{
    open(false, [&](host::TfrmPadrao& screen) {
        auto* contact = control<host::DBEdit>(screen, "dbeContato");
        contact->setFocus();
        contact->selectAll();
        QTest::keyClicks(contact, QStringLiteral("Carla Mendes"));

        // The persons page comes to the front before the insert button is clicked; the click then
        // starts a row in `persons`, which the test fills through the record set and leaves
        // unposted.
        screen.pgcPadrao()->setActivePage(screen.findChild<QWidget*>(QStringLiteral("tshIntervenientes")));
        QTest::mouseClick(screen.sbtIncluir(), Qt::LeftButton);
        persons.field("NMINTECLIEOREV").setValue(std::string("Joana Mendes"));
    });
    EXPECT_EQ(client.field("NMCONTCLIORE").asString(), "Carla Mendes");
    EXPECT_EQ(persons.recordCount(), 2);
    EXPECT_EQ(persons.state(), data::DataSetState::Browse) << "closing posts the person being typed";
    // Two persons but one change: the person loaded with setData is not logged, the added one is.
    EXPECT_EQ(persons.changeCount(), 1);
    EXPECT_EQ(persons.field("CDINTECLIEOREV").asString(), "02") << "the next free person code";
    EXPECT_TRUE(client.editing()) << "the client row is the caller's to post";
}

TEST_F(NewClientTest, RegisteringSavesTheDataAndBringsTheClientCodeBack)
{
    bool closed = false;
    open(true, [&](host::TfrmPadrao& screen) {
        auto* contact = control<host::DBEdit>(screen, "dbeContato");
        contact->setFocus();
        contact->selectAll();
        QTest::keyClicks(contact, QStringLiteral("Carla Mendes"));
        QTest::mouseClick(control<QToolButton>(screen, "sbtRegistrar"), Qt::LeftButton);
        // Visibility is read inside the handler, while the screen object certainly exists.
        closed = !screen.isVisible();
    });
    EXPECT_TRUE(closed);
    // The new code is the kind "F" followed by the registration number without its punctuation.
    EXPECT_EQ(DialogHook::messages(), QStringList{QStringLiteral("Cliente registrado com o código F32165498700.")});
    EXPECT_EQ(client.field("CDCLIENTE").asString(), "F32165498700");
    // After a successful save both sets have nothing pending, so the caller would not send the
    // same changes again.
    EXPECT_EQ(client.changeCount(), 0);
    EXPECT_EQ(persons.changeCount(), 0);

    // Replaces the local rows first; otherwise the checks below would merely read back what was
    // typed.
    load();  // what the server holds now
    EXPECT_EQ(client.field("CDCLIENTE").asString(), "F32165498700");
    EXPECT_EQ(client.field("NMCONTCLIORE").asString(), "Carla Mendes");
}

TEST_F(NewClientTest, RegisteringWithoutARegistrationNumberIsRefusedAndSendsNothing)
{
    bool stayedOpen = false;
    // Taken before the screen opens, to prove that the refusal leaves the client's code alone.
    const std::string codeBefore = client.field("CDCLIENTE").asString();
    open(true, [&](host::TfrmPadrao& screen) {
        auto* registration = control<host::MaskEdit>(screen, "medInscricao");
        registration->setFocus();
        registration->selectAll();
        // With the whole text selected, Delete empties the number, which is the one thing wrong
        // when registering is tried.
        QTest::keyClick(registration, Qt::Key_Delete);
        QTest::mouseClick(control<QToolButton>(screen, "sbtRegistrar"), Qt::LeftButton);
        // The refusal has to leave the screen open so that the clerk can enter the number.
        stayedOpen = screen.isVisible();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(DialogHook::messages(), QStringList{QStringLiteral("Inscrição jurídica deve ser informada.")});
    EXPECT_EQ(client.field("CDCLIENTE").asString(), codeBefore);
    EXPECT_EQ(client.changeCount(), 1) << "the emptied number stays with the caller, unsent";
}

}  // namespace
