/*
 * Prints the parsed tree and the 200-pixel-wide layout of one sample document for inspection by
 * eye; it checks nothing.
 */
#include <gtest/gtest.h>

#include "DocTestUtil.h"

TEST(Scratch, Look) {
    TTestDoc d("<h1>Title</h1><p>Hello <b>world</b> and <a href=\"x.htm\">a link</a>.<ul><li>one<li>two</ul><pre>a  b\nc</pre><table><tr><td>x<td>y</table><hr width=50%>");
    printf("%s\n----\n%s", d.Tree().c_str(), d.Layout(200).c_str());
}
