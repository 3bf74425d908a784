# cmake -DGROFF=groff -DPAGE=page.1 -P CheckManPage.cmake: fails when groff, with every warning
# on, says anything about the manual page.
execute_process(COMMAND ${GROFF} -ww -man -z ${PAGE}
                RESULT_VARIABLE status
                ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff -ww -man ${PAGE} (exit ${status}):\n${warnings}")
endif()
