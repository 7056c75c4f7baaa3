# The message catalogues: every language in po/LINGUAS compiled with msgfmt
# into <build>/locale/<lang>/LC_MESSAGES/pitapitabox.mo, where the game looks
# beside its program. pitapita_catalogues(CHECK_TOOL) also checks that every
# translation can be drawn, with the asset tool named (empty: no check).
find_program(MSGFMT msgfmt REQUIRED)
file(STRINGS ${CMAKE_SOURCE_DIR}/po/LINGUAS PITAPITA_LANGUAGES REGEX "^[^#]")
set(PITAPITA_CATALOGUES)
foreach(lang ${PITAPITA_LANGUAGES})
  set(mo ${CMAKE_BINARY_DIR}/locale/${lang}/LC_MESSAGES/pitapitabox.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale/${lang}/LC_MESSAGES
    COMMAND ${MSGFMT} --check -o ${mo} ${CMAKE_SOURCE_DIR}/po/${lang}.po
    DEPENDS ${CMAKE_SOURCE_DIR}/po/${lang}.po
    COMMENT "Compiling the ${lang} catalogue" VERBATIM)
  list(APPEND PITAPITA_CATALOGUES ${mo})
endforeach()

function(pitapita_catalogues check_tool)
  set(outputs ${PITAPITA_CATALOGUES})
  if(check_tool)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    file(GLOB fonts ${CMAKE_SOURCE_DIR}/data/Resource/Fonts/*.dft)
    set(stamp ${CMAKE_BINARY_DIR}/locale/drawable.stamp)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/po/check_catalogues.py $<TARGET_FILE:${check_tool}>
        ${CMAKE_SOURCE_DIR}/data ${stamp} ${PITAPITA_CATALOGUES}
      DEPENDS ${PITAPITA_CATALOGUES} ${check_tool} ${fonts} ${CMAKE_SOURCE_DIR}/po/check_catalogues.py
      COMMENT "Checking that every translation can be drawn" VERBATIM)
    list(APPEND outputs ${stamp})
  endif()
  add_custom_target(pitapita-catalogues ALL DEPENDS ${outputs})
endfunction()
