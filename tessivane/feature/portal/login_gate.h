#pragma once

class QWidget;

namespace tessivane::LoginGate {

/// Opens the sign-in dialog over the window of `context` under a new tag. A successful sign-in
/// reaches the main window through the app state's current user.
void openLoginDialog(QWidget *context);

} // namespace tessivane::LoginGate
