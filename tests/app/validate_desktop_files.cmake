# cmake -P script: validates the desktop entry and the AppStream metainfo
# file, checks that both carry one id (the one the program announces and
# the install rules install) and that the metainfo has Chinese texts.
set(ID com.tolvra.sweepbarrow)
set(ENTRY ${RESOURCES}/${ID}.desktop)
set(METAINFO ${RESOURCES}/${ID}.metainfo.xml)

foreach(f ${ENTRY} ${METAINFO})
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "missing ${f}")
  endif()
endforeach()

# desktop-file-validate: no error, warning or hint at all.
execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${ENTRY}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate (${rc}):\n${out}${err}")
endif()

# appstreamcli: validation passes without the network.
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${METAINFO}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate (${rc}):\n${out}${err}")
endif()

file(READ ${METAINFO} meta)
foreach(pattern
    "<id>${ID}</id>"
    "<launchable type=\"desktop-id\">${ID}.desktop</launchable>"
    "<name xml:lang=\"zh_CN\">[^<]+</name>"
    "<summary xml:lang=\"zh_CN\">[^<]+</summary>")
  if(NOT meta MATCHES "${pattern}")
    message(FATAL_ERROR "metainfo lacks ${pattern}")
  endif()
endforeach()

file(READ ${INSTALL_RULES} rules)
foreach(installed "resources/${ID}.desktop" "resources/${ID}.metainfo.xml" "CMAKE_INSTALL_DATADIR}/metainfo")
  if(NOT rules MATCHES "${installed}")
    message(FATAL_ERROR "install rules lack ${installed}")
  endif()
endforeach()

file(READ ${MAIN_SOURCE} main)
if(NOT main MATCHES "setDesktopFileName\\(QStringLiteral\\(\"${ID}\"\\)\\)")
  message(FATAL_ERROR "the program does not announce ${ID}")
endif()
