# cmake -DGROFF=... -DPAGE=doc/mxp.1 -DOUT=mxp.txt -P render_manual.cmake
# The manual page as plain text for Windows: no overstriking or escapes,
# lines ended by CR LF.
execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${PAGE}
                OUTPUT_VARIABLE text ERROR_VARIABLE problems RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR problems)
  message(FATAL_ERROR "groff could not render ${PAGE}: ${problems}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
