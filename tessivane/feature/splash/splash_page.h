#pragma once

#include "feature/app/base_stateful_state.h"
#include "widget/operation_dialog.h"

#include <QDateTime>

namespace tessivane {

namespace splash {
struct SplashState;
}

/// The first screen: an empty page while the saved sign-in is restored, then the main window
/// takes its place. A failed preparation offers to try again or to end the program.
class SplashPage final : public BaseStatefulState
{
    Q_OBJECT

public:
    explicit SplashPage(QDateTime startTime, QWidget *parent = nullptr);

protected:
    void buildWidget(const ColorPalette &palette, const TextStyleBuilder &styles) override;
    void changeEvent(QEvent *event) override;

private:
    void onState(const splash::SplashState &previous, const splash::SplashState &current);
    void showFailure(const QString &message);

    QDateTime m_startTime;
    OperationDialog m_operationDialog{this};
};

} // namespace tessivane
