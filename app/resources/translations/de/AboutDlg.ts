<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutDlg</name>
    <message>
        <source>Info über Dorvex</source>
        <translation>Info über Dorvex</translation>
    </message>
    <message>
        <source>TRAMUNDO AG, Beispielweg 1, 9999 Musterdorf, Schweiz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;a href='%1' style='color: #ffa814'&gt;Website Dorvex II&lt;/a&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;a href='%1' style='color: #ffa814'&gt;Website Dorvex&lt;/a&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;a href='%1' style='color: #ffa814'&gt;Kontaktanfrage via Formular&lt;/a&gt; (gratis)&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;a href='%1' style='color: #ffa814'&gt;Kontaktanfrage via Formular&lt;/a&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;+41 00 000 00 00&lt;/b&gt;*</source>
        <translation>&lt;b&gt;+41 00 000 00 01&lt;/b&gt;</translation>
    </message>
    <message>
        <source>* Anrufe aus dem Schweizer Festnetz: CHF 0.00/Min.
  Anrufe aus dem Mobilfunknetz können abweichen.</source>
        <translation> </translation>
    </message>
    <message>
        <source>Dorvex Version: %1 | Cfg-File Version: %2 | Seriennummer: %3</source>
        <translation>Dorvex Version: %1 | Cfg-File Version: %2 | Seriennummer: %3</translation>
    </message>
    <message>
        <source>Dorvex II verwendet &lt;a href='qt:about' style='color: #ffa814'&gt;Qt %1&lt;/a&gt; unter &lt;a href='https://www.gnu.org/licenses/lgpl-3.0.html' style='color: #ffa814'&gt;LGPL 3.0&lt;/a&gt;, &lt;a href='https://github.com/zxing-cpp/zxing-cpp' style='color: #ffa814'&gt;ZXing-C++&lt;/a&gt;, &lt;a href='https://github.com/tesseract-ocr/tesseract' style='color: #ffa814'&gt;Tesseract&lt;/a&gt; unter &lt;a href='https://www.apache.org/licenses/LICENSE-2.0' style='color: #ffa814'&gt;APLv2&lt;/a&gt;, &lt;a href='http://www.leptonica.org' style='color: #ffa814'&gt;Leptonica&lt;/a&gt; unter &lt;a href='https://opensource.org/licenses/BSD-2-Clause' style='color: #ffa814'&gt;BSD 2-Clause&lt;/a&gt;, &lt;a href='https://github.com/dlbeer/quirc' style='color: #ffa814'&gt;quirc&lt;/a&gt; unter &lt;a href='https://opensource.org/licenses/ISC' style='color: #ffa814'&gt;ISC&lt;/a&gt;, &lt;a href='https://github.com/mchehab/zbar' style='color: #ffa814'&gt;ZBar&lt;/a&gt; und &lt;a href='https://libusb.info' style='color: #ffa814'&gt;libusb&lt;/a&gt; unter &lt;a href='https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html' style='color: #ffa814'&gt;LGPL 2.1&lt;/a&gt; sowie &lt;a href='https://duktape.org' style='color: #ffa814'&gt;Duktape&lt;/a&gt; unter &lt;a href='https://opensource.org/licenses/MIT' style='color: #ffa814'&gt;MIT&lt;/a&gt;.</source>
        <translation>Dorvex verwendet &lt;a href='qt:about' style='color: #ffa814'&gt;Qt %1&lt;/a&gt; unter &lt;a href='https://www.gnu.org/licenses/lgpl-3.0.html' style='color: #ffa814'&gt;LGPL 3.0&lt;/a&gt;, &lt;a href='https://github.com/zxing-cpp/zxing-cpp' style='color: #ffa814'&gt;ZXing-C++&lt;/a&gt;, &lt;a href='https://github.com/tesseract-ocr/tesseract' style='color: #ffa814'&gt;Tesseract&lt;/a&gt; unter &lt;a href='https://www.apache.org/licenses/LICENSE-2.0' style='color: #ffa814'&gt;APLv2&lt;/a&gt;, &lt;a href='http://www.leptonica.org' style='color: #ffa814'&gt;Leptonica&lt;/a&gt; unter &lt;a href='https://opensource.org/licenses/BSD-2-Clause' style='color: #ffa814'&gt;BSD 2-Clause&lt;/a&gt;, &lt;a href='https://github.com/dlbeer/quirc' style='color: #ffa814'&gt;quirc&lt;/a&gt; unter &lt;a href='https://opensource.org/licenses/ISC' style='color: #ffa814'&gt;ISC&lt;/a&gt;, &lt;a href='https://github.com/mchehab/zbar' style='color: #ffa814'&gt;ZBar&lt;/a&gt; und &lt;a href='https://libusb.info' style='color: #ffa814'&gt;libusb&lt;/a&gt; unter &lt;a href='https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html' style='color: #ffa814'&gt;LGPL 2.1&lt;/a&gt; sowie &lt;a href='https://duktape.org' style='color: #ffa814'&gt;Duktape&lt;/a&gt; unter &lt;a href='https://opensource.org/licenses/MIT' style='color: #ffa814'&gt;MIT&lt;/a&gt;.</translation>
    </message>
    <message>
        <source>Fernwartung</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Suche nach Updates...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dorvex II Update</source>
        <translation>Dorvex Update</translation>
    </message>
    <message>
        <source>Bei der Suche nach Updates ist folgender Fehler aufgetreten:
%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
