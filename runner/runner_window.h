#pragma once

#include <common/window_manager.h>

#include <QMainWindow>

#include <functional>

/// The one native window of the program. It stays hidden at launch until the application asks
/// for it, and serves as the application's window-management component.
class RunnerWindow final : public QMainWindow, public tessivane::WindowManager
{
    Q_OBJECT

public:
    explicit RunnerWindow(QWidget *parent = nullptr);

    void setContent(QWidget *root) override;
    void waitUntilReadyToShow(std::function<void()> action) override;
    void show() override;
    void focus() override;
    void setSize(QSize size, bool animate) override;
    void setResizable(bool resizable) override;
    QWidget *window() const override;

private:
    std::function<void()> m_readyAction;
    bool m_ready = false;
};
