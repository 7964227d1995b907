# Addresses and credentials of the maker's services, set when configuring a build
# (-DTESSIVANE_SERVICE_URL=... and so on). They are empty by default and never belong in the
# repository; at run time an environment variable of the same name replaces each value.
set(TESSIVANE_SERVICE_SETTINGS
  TESSIVANE_SERVICE_URL TESSIVANE_BUSINESS_APP_ID TESSIVANE_BUSINESS_SECRET
  TESSIVANE_ACCOUNT_APP_ID TESSIVANE_ACCOUNT_KEY
  TESSIVANE_ANALYTICS_URL TESSIVANE_ANALYTICS_ID TESSIVANE_ANALYTICS_SECRET
  TESSIVANE_WEBSITE_URL TESSIVANE_SHOP_URL TESSIVANE_STORAGE_URL)
foreach(setting ${TESSIVANE_SERVICE_SETTINGS})
  set(${setting} "" CACHE STRING "Service setting ${setting} (replaced by the environment variable of the same name)")
  # Written into a C string literal.
  string(REPLACE "\\" "\\\\" escaped "${${setting}}")
  string(REPLACE "\"" "\\\"" ${setting}_C "${escaped}")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/model/remote/service_build_settings.h.in
  ${CMAKE_CURRENT_BINARY_DIR}/service_build_settings.h @ONLY)
