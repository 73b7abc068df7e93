// The '%' directives of the TARGET assemblers' own preprocessors (nasm
// 2.16, yasm 1.3), without the '%', as each assembler accepts them: a '%'
// word of these passes through an expansion for that assembler as its own.
// tests/pipeline/check_assembler_directives.py tries every word on the
// installed assemblers.
#pragma once

#include <array>
#include <string_view>

namespace mxp {

inline constexpr auto nasm_directives = std::to_array<std::string_view>({
    // Definitions of single-line macros and their case-insensitive forms.
    "define", "idefine", "xdefine", "ixdefine", "undef", "assign", "iassign", "defstr", "idefstr", "deftok",  //
    "ideftok", "defalias", "idefalias", "undefalias", "aliases", "strcat", "istrcat", "strlen", "istrlen",    //
    "substr", "isubstr", "pathsearch", "ipathsearch", "clear",                                                //
    // Multi-line macros and repetition.
    "macro", "imacro", "rmacro", "irmacro", "endmacro", "endm", "unmacro", "unimacro", "exitmacro", "rotate",  //
    "rep", "endrep", "exitrep",                                                                                //
    // Conditions: %if, %ifn, %elif, %elifn with each test.
    "if", "ifn", "elif", "elifn", "else", "endif",                                                           //
    "ifctx", "ifnctx", "elifctx", "elifnctx", "ifdef", "ifndef", "elifdef", "elifndef",                      //
    "ifdefalias", "ifndefalias", "elifdefalias", "elifndefalias",                                            //
    "ifdifi", "ifndifi", "elifdifi", "elifndifi", "ifempty", "ifnempty", "elifempty", "elifnempty",          //
    "ifenv", "ifnenv", "elifenv", "elifnenv", "ifid", "ifnid", "elifid", "elifnid",                          //
    "ifidn", "ifnidn", "elifidn", "elifnidn", "ifidni", "ifnidni", "elifidni", "elifnidni",                  //
    "ifmacro", "ifnmacro", "elifmacro", "elifnmacro", "ifnum", "ifnnum", "elifnum", "elifnnum",              //
    "ifstr", "ifnstr", "elifstr", "elifnstr", "iftoken", "ifntoken", "eliftoken", "elifntoken",              //
    "ifusable", "ifnusable", "elifusable", "elifnusable", "ifusing", "ifnusing", "elifusing", "elifnusing",  //
    // Files, contexts, messages and the rest.
    "include", "depend", "use", "push", "pop", "repl", "arg", "local", "stacksize", "line", "error",  //
    "warning", "fatal", "pragma", "require", "null",                                                  //
});

inline constexpr auto yasm_directives = std::to_array<std::string_view>({
    "define",  "idefine",  "xdefine",   "ixdefine",   "undef",  "assign",  "iassign",  "strlen",
    "substr",  "clear",                                                                              //
    "macro",   "imacro",   "endmacro",  "endm",       "rotate", "rep",     "endrep",   "exitrep",    //
    "if",      "elif",     "else",      "endif",      "ifctx",  "ifnctx",  "elifctx",  "elifnctx",   //
    "ifdef",   "ifndef",   "elifdef",   "elifndef",   "ifid",   "ifnid",   "elifid",   "elifnid",    //
    "ifidn",   "ifnidn",   "elifidn",   "elifnidn",   "ifidni", "ifnidni", "elifidni", "elifnidni",  //
    "ifmacro", "ifnmacro", "elifmacro", "elifnmacro", "ifnum",  "ifnnum",  "elifnum",  "elifnnum",   //
    "ifstr",   "ifnstr",   "elifstr",   "elifnstr",                                                  //
    "include", "push",     "pop",       "repl",       "line",   "error",                             //
});

}  // namespace mxp
