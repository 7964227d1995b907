# Addresses and credentials of the external sign-in services (WeChat, QQ, Google), the loopback
# port their callback comes back to, and the base of the maker's policy pages, set when
# configuring a build (-DTESSIVANE_WECHAT_APP_ID=... and so on). They are empty by default and
# never belong in the repository; at run time an environment variable of the same name replaces
# each value. A service left without its settings shows a disabled icon.
set(TESSIVANE_THIRD_PARTY_SETTINGS
  TESSIVANE_WECHAT_AUTH_URL TESSIVANE_WECHAT_API_URL TESSIVANE_WECHAT_APP_ID
  TESSIVANE_WECHAT_APP_SECRET TESSIVANE_QQ_URL TESSIVANE_QQ_APP_ID TESSIVANE_QQ_APP_KEY
  TESSIVANE_GOOGLE_AUTH_URL TESSIVANE_GOOGLE_TOKEN_URL TESSIVANE_GOOGLE_USERINFO_URL
  TESSIVANE_GOOGLE_CLIENT_ID TESSIVANE_GOOGLE_CLIENT_SECRET TESSIVANE_LOGIN_CALLBACK_PORT
  TESSIVANE_POLICY_URL)
foreach(setting ${TESSIVANE_THIRD_PARTY_SETTINGS})
  set(${setting} "" CACHE STRING "Sign-in setting ${setting} (replaced by the environment variable of the same name)")
  # Written into a C string literal.
  string(REPLACE "\\" "\\\\" escaped "${${setting}}")
  string(REPLACE "\"" "\\\"" ${setting}_C "${escaped}")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/feature/account/third/third_party_build_settings.h.in
  ${CMAKE_CURRENT_BINARY_DIR}/third_party_build_settings.h @ONLY)
