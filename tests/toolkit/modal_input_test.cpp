// SPDX-License-Identifier: MIT
// The toolkit's own modality, where Qt does not tell the window system which
// window is modal (Wayland before Qt 6.8): the keys the window system hands
// another form reach the modal form, and that form's clicks are held back;
// once the modal form is gone the other form takes its input again.

#include "tests/support/VirtualClock.h"
#include "toolkit/Application.h"
#include "toolkit/forms/Form.h"
#include "toolkit/forms/FormRegistry.h"
#include "toolkit/forms/ModalInput.h"

#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class ModalInputTest : public testing::Test {
protected:
    ModalInputTest()
    {
        application_.UseClock(std::make_unique<VirtualClock>());
        main_.SetBounds(0, 0, 400, 300);
        main_.OnKeyUp = [this](std::uint16_t& key) { mainEvents_.push_back("key " + std::to_string(key)); };
        main_.OnDblClick = [this] { mainEvents_.push_back("double-click"); };
        dialog_.SetBounds(50, 50, 200, 150);
        main_.SetVisible(true);
        dialog_.SetVisible(true);
        field_->setFocus();
    }

    // The window system's own input for a form's window, as it comes.
    static QWindow* WindowOf(TForm& form) { return form.Widget()->windowHandle(); }

    TApplication application_;
    TForm main_, dialog_;
    QLineEdit* field_ = new QLineEdit(dialog_.Widget());
    std::vector<std::string> mainEvents_;
};

TEST_F(ModalInputTest, KeysForAnotherFormReachTheModalFormAndItsClicksAreHeldBack)
{
    FormRegistry::PushModal(&dialog_);
    std::optional<ModalInput> modality(std::in_place);
    for (const char digit : {'4', '2'})
        QTest::keyClick(WindowOf(main_), digit);
    QTest::keyClick(WindowOf(main_), Qt::Key_Escape);
    QTest::mouseDClick(WindowOf(main_), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(field_->text().toStdString(), "42");
    EXPECT_EQ(mainEvents_, std::vector<std::string>{});
    // The modal form's own keys are its own.
    QTest::keyClick(WindowOf(dialog_), '7');
    EXPECT_EQ(field_->text().toStdString(), "427");

    modality.reset();
    FormRegistry::PopModal(&dialog_);
    QTest::keyClick(WindowOf(main_), Qt::Key_Escape);
    QTest::mouseDClick(WindowOf(main_), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(field_->text().toStdString(), "427");
    EXPECT_EQ(mainEvents_, (std::vector<std::string>{"key 27", "double-click"}));
}

} // namespace
