# Runs one fuzz target over every file of its seed corpus, once each.
file(GLOB seeds "${CORPUS}/*")
if(NOT seeds)
  message(FATAL_ERROR "No seeds in ${CORPUS}")
endif()
execute_process(COMMAND ${FUZZER} -rss_limit_mb=2048 ${seeds} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed on its seed corpus (${rc})")
endif()
