# Strict Qt definitions and warnings for our own targets only.
add_library(kestrova_options INTERFACE)
target_compile_definitions(kestrova_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_USE_QSTRINGBUILDER
  QT_NO_KEYWORDS
  QT_DISABLE_DEPRECATED_BEFORE=0x060400)
target_compile_options(kestrova_options INTERFACE -Wall -Wextra -Werror -Wno-missing-field-initializers)
if(CMAKE_UNITY_BUILD)
  # A unity build includes each source into a batch file, and GCC then warns that a coroutine's
  # frame holds a type from that source's anonymous namespace, as if it sat in a header.
  target_compile_options(kestrova_options INTERFACE -Wno-subobject-linkage)
endif()
