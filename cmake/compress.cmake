# cmake -DGZIP=... -DIN=file -DOUT=file.gz -P compress.cmake
# Compresses as Debian wants it: the best level, and no name or time in the
# header, so the same file always gives the same bytes.
execute_process(COMMAND ${GZIP} -9nc INPUT_FILE ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${IN}")
endif()
