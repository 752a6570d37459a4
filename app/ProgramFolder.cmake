# Lays out a program folder beside the executable (cmake -P, with PROGRAM_FOLDER and HELP_FILE).
file(MAKE_DIRECTORY "${PROGRAM_FOLDER}/Task" "${PROGRAM_FOLDER}/Log")
if(NOT EXISTS "${PROGRAM_FOLDER}/Task/save.dat")
    file(WRITE "${PROGRAM_FOLDER}/Task/save.dat"
        "File Properties:\r\n115\r\n245\r\n539\r\n405\r\n100\r\n300\r\n")
endif()
if(NOT EXISTS "${PROGRAM_FOLDER}/delete.lst")
    file(WRITE "${PROGRAM_FOLDER}/delete.lst" "")
endif()
file(COPY_FILE "${HELP_FILE}" "${PROGRAM_FOLDER}/Vantle.html" ONLY_IF_DIFFERENT)
