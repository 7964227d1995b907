#pragma once

#include "feature/account/account_hooks.h"

namespace tessivane {

/// The application's way into the object storage for the account screens (avatars, feedback
/// screenshots): whole or in parts of 4 MB, at most 5 parts at once.
PutObject applicationPutObject();

} // namespace tessivane
