<HTML>
<HEAD>
<TITLE>Search the Help</TITLE>
</HEAD>
<BODY BGCOLOR="#FFFFFF">
<H2>Search the Help</H2>
<FORM ACTION="Search" METHOD="Int" TARGET="main">
<P>Find the pages that contain:</P>
<P><INPUT TYPE="text" NAME="Target" SIZE="30"> <INPUT TYPE="submit" VALUE="Search"></P>
</FORM>
</BODY>
</HTML>
