; main.asm -- includes its macros and calls them; defines none

	%INCLUDE <macros.inc>

START:	PRINT	'Hello'
	EXIT	0
