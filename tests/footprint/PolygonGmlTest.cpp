/*
 * Checks the GML document made from a footprint and the fixed schema that goes with it. Each is
 * compared with its exact text and also parsed with Xerces-C, so that the tests see the values a
 * reader of the XML would get. The parsing class starts the XML library, keeps the document while
 * it is being queried and shuts the library down in the right order. The remaining tests cover
 * number formatting, escaping of the id and schema file name, and the refusal of an empty polygon.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QString>
#include <QStringList>

#include <geos/geom/MultiPolygon.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>

#include "FailureText.h"
#include "Geometries.h"
#include "PolygonTools.h"
#include "QtPrinting.h"

using namespace Tavi;
using namespace Tavi::Testing;
using geos::geom::MultiPolygon;

namespace {
  // The box holds the lowest and highest corner of the footprint. The space after the last
  // coordinate pair and the missing newline at the end belong to the expected text.
  const char OneSquare[] =
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
      "<ogr:FeatureCollection\n"
      "    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
      "    xsi:schemaLocation=\"http://ogr.maptools.org/ sample.xsd\"\n"
      "    xmlns:ogr=\"http://ogr.maptools.org/\"\n"
      "    xmlns:gml=\"http://www.opengis.net/gml\">\n"
      "  <gml:boundedBy>\n"
      "    <gml:Box>\n"
      "      <gml:coord><gml:X>0</gml:X><gml:Y>0</gml:Y></gml:coord>\n"
      "      <gml:coord><gml:X>1</gml:X><gml:Y>1</gml:Y></gml:coord>\n"
      "    </gml:Box>\n"
      "  </gml:boundedBy>\n"
      "\n"
      "  <gml:featureMember>\n"
      "   <ogr:multi_polygon fid=\"0\">\n"
      "      <ogr:ID>1</ogr:ID>\n"
      "      <ogr:geometryProperty><gml:MultiPolygon><gml:polygonMember><gml:Polygon>"
      "<gml:outerBoundaryIs><gml:LinearRing><gml:coordinates>0,0 1,0 1,1 0,1 0,0 "
      "</gml:coordinates></gml:LinearRing></gml:outerBoundaryIs></gml:Polygon>"
      "</gml:polygonMember></gml:MultiPolygon></ogr:geometryProperty>\n"
      "    </ogr:multi_polygon>\n"
      "  </gml:featureMember>\n"
      "</ogr:FeatureCollection>";

  const char Schema[] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<xs:schema targetNamespace=\"http://ogr.maptools.org/\" xmlns:ogr=\"http://ogr.maptools.org/\" "
      "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:gml=\"http://www.opengis.net/gml\" "
      "elementFormDefault=\"qualified\" version=\"1.0\">\n"
      "  <xs:import namespace=\"http://www.opengis.net/gml\" "
      "schemaLocation=\"http://schemas.opengis.net/gml/2.1.2/feature.xsd\"/>\n"
      "  <xs:element name=\"FeatureCollection\" type=\"ogr:FeatureCollectionType\" "
      "substitutionGroup=\"gml:_FeatureCollection\"/>\n"
      "  <xs:complexType name=\"FeatureCollectionType\">\n"
      "    <xs:complexContent>\n"
      "      <xs:extension base=\"gml:AbstractFeatureCollectionType\">\n"
      "        <xs:attribute name=\"lockId\" type=\"xs:string\" use=\"optional\"/>\n"
      "        <xs:attribute name=\"scope\" type=\"xs:string\" use=\"optional\"/>\n"
      "      </xs:extension>\n"
      "    </xs:complexContent>\n"
      "  </xs:complexType>\n"
      "  <xs:element name=\"multi_polygon\" type=\"ogr:multi_polygon_Type\" "
      "substitutionGroup=\"gml:_Feature\"/>\n"
      "  <xs:complexType name=\"multi_polygon_Type\">\n"
      "    <xs:complexContent>\n"
      "      <xs:extension base=\"gml:AbstractFeatureType\">\n"
      "        <xs:sequence>\n"
      "          <xs:element name=\"geometryProperty\" type=\"gml:MultiPolygonPropertyType\" "
      "nillable=\"true\" minOccurs=\"0\" maxOccurs=\"1\"/>\n"
      "          <xs:element name=\"fid\" nillable=\"true\" minOccurs=\"0\" maxOccurs=\"1\">\n"
      "            <xs:simpleType>\n"
      "              <xs:restriction base=\"xs:string\">\n"
      "              </xs:restriction>\n"
      "            </xs:simpleType>\n"
      "          </xs:element>\n"
      "          <xs:element name=\"ID\" nillable=\"true\" minOccurs=\"0\" maxOccurs=\"1\">\n"
      "            <xs:simpleType>\n"
      "              <xs:restriction base=\"xs:integer\">\n"
      "                <xs:totalDigits value=\"16\"/>\n"
      "              </xs:restriction>\n"
      "            </xs:simpleType>\n"
      "          </xs:element>\n"
      "        </xs:sequence>\n"
      "      </xs:extension>\n"
      "    </xs:complexContent>\n"
      "  </xs:complexType>\n"
      "</xs:schema>";

  // XMLCh is a UTF-16 code unit, so the text is read as it stands, up to its terminating zero.
  QString fromXerces(const XMLCh *text) {
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text));
  }

  /**
   * A document as Xerces-C reads it, with namespaces: what a GIS reader
   * sees of the id and the schema location. Fails the test when the text
   * is not well-formed XML.
   */
  class ParsedDocument {
    public:
      // Initialize has to come before any other use of Xerces, hence the parser is made in the
      // body and not in the initializer list. The input source refers to m_bytes without copying
      // it, so the bytes must stay in place during the parse.
      explicit ParsedDocument(const QString &text) : m_bytes(text.toUtf8().toStdString()) {
        xercesc::XMLPlatformUtils::Initialize();
        m_parser = std::make_unique<xercesc::XercesDOMParser>();
        m_parser->setDoNamespaces(true);
        // HandlerBase throws on fatal errors, such as text that is not well-formed, and by default
        // ignores warnings and ordinary errors.
        m_parser->setErrorHandler(&m_errors);
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte *>(m_bytes.data()),
                                          m_bytes.size(), "document");
        try {
          m_parser->parse(source);
        }
        catch (const xercesc::SAXParseException &e) {
          // The failure is recorded but the constructor goes on, so the accessors below have to
          // cope with a document that has no root.
          ADD_FAILURE() << "not well-formed: " << fromXerces(e.getMessage()).toStdString();
        }
      }

      ~ParsedDocument() {
        // The parser must be gone before Terminate. Left to the member's own destructor it would
        // be deleted after this body, with the library already shut down.
        m_parser.reset();
        xercesc::XMLPlatformUtils::Terminate();
      }

      xercesc::DOMElement *root() const {
        return m_parser->getDocument() ? m_parser->getDocument()->getDocumentElement() : nullptr;
      }

      //! The text of every element of the name, in document order.
      QStringList texts(const char *name) const {
        QStringList found;
        if (!root()) {
          return found;
        }
        // transcode allocates a copy that the caller must release. The name is matched with its
        // prefix, as in "ogr:ID". The node list belongs to the document and is not freed here.
        XMLCh *tag = xercesc::XMLString::transcode(name);
        xercesc::DOMNodeList *nodes = m_parser->getDocument()->getElementsByTagName(tag);
        xercesc::XMLString::release(&tag);
        for (XMLSize_t i = 0; i < nodes->getLength(); ++i) {
          found << fromXerces(nodes->item(i)->getTextContent());
        }
        return found;
      }

      // A missing attribute gives an empty string, the same as one that is present but empty.
      QString rootAttribute(const char *name) const {
        XMLCh *attribute = xercesc::XMLString::transcode(name);
        const QString value = root() ? fromXerces(root()->getAttribute(attribute)) : QString();
        xercesc::XMLString::release(&attribute);
        return value;
      }

      // Namespace declarations count too, since the DOM keeps them as attributes.
      int rootAttributeCount() const {
        return root() ? int(root()->getAttributes()->getLength()) : 0;
      }

    private:
      std::string m_bytes;
      std::unique_ptr<xercesc::XercesDOMParser> m_parser;
      xercesc::HandlerBase m_errors;
  };
}

TEST(PolygonGml, TheSchemaIsAFixedDocument) {
  const QString schema = PolygonTools::GMLSchema();
  EXPECT_EQ(Schema, schema);
  // The 36 lines are 35 newlines and a last line without one.
  EXPECT_EQ(36, schema.split('\n').size());
  const ParsedDocument parsed(schema);
  // These are FeatureCollection, multi_polygon, geometryProperty, fid and ID.
  EXPECT_EQ(5, parsed.texts("xs:element").size());
}

TEST(PolygonGml, AFootprintIsOneFeatureWithAllItsVerticesInOneRing) {
  const std::unique_ptr<MultiPolygon> square =
      read<MultiPolygon>("MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)))");
  const QString document = PolygonTools::ToGML(square.get(), "1", "sample.xsd");
  EXPECT_EQ(OneSquare, document);
  const ParsedDocument parsed(document);
  EXPECT_EQ(QStringList{"1"}, parsed.texts("ogr:ID"));

  // Three polygons with 5, 4 and 4 vertices, whose 13 pairs follow one another in a single
  // coordinate list. The values try the number format: 359.99999999999994 is shortened to 360,
  // while 1e-20 stays and is not cut to 0, so the rounding goes by significant digits and not by
  // decimal places.
  const std::unique_ptr<MultiPolygon> two = read<MultiPolygon>(
      "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)), ((12.5 -3, 359.99999999999994 -3, "
      "359.99999999999994 1e-20, 12.5 -3)), ((2 2, 3 2, 3 0.00001, 2 2)))");
  const QStringList lines = PolygonTools::ToGML(two.get(), "7", "f.xsd").split('\n');
  // As many lines as for one square, because more polygons only lengthen the coordinate line, at
  // index 16.
  ASSERT_EQ(20, lines.size());
  // The box spans all three polygons: the lowest x comes from the first, the lowest y and highest
  // x from the second, and the highest y, 2, from the third.
  EXPECT_EQ("      <gml:coord><gml:X>0</gml:X><gml:Y>-3</gml:Y></gml:coord>", lines[8]);
  EXPECT_EQ("      <gml:coord><gml:X>360</gml:X><gml:Y>2</gml:Y></gml:coord>", lines[9]);
  EXPECT_EQ("      <ogr:geometryProperty><gml:MultiPolygon><gml:polygonMember><gml:Polygon>"
            "<gml:outerBoundaryIs><gml:LinearRing><gml:coordinates>"
            "0,0 1,0 1,1 0,1 0,0 12.5,-3 360,-3 360,1e-20 12.5,-3 2,2 3,2 3,1e-05 2,2 "
            "</gml:coordinates></gml:LinearRing></gml:outerBoundaryIs></gml:Polygon>"
            "</gml:polygonMember></gml:MultiPolygon></ogr:geometryProperty>",
            lines[16]);
}

TEST(PolygonGml, TheIdAndTheSchemaFileAreEscaped) {
  const std::unique_ptr<MultiPolygon> square =
      read<MultiPolygon>("MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)))");
  // Unescaped, the quote would end the attribute and add one of its own.
  const QString id = "a\" b=\"c</ogr:ID><x>&amp;";
  const QString schemaFile = "s.xsd\" extra=\"1 & <b>";
  const QString document = PolygonTools::ToGML(square.get(), id, schemaFile);
  const ParsedDocument parsed(document);
  EXPECT_EQ(QStringList{id}, parsed.texts("ogr:ID"));
  EXPECT_EQ("http://ogr.maptools.org/ " + schemaFile, parsed.rootAttribute("xsi:schemaLocation"));
  // Three namespace declarations and the schema location. If the quote in the file name ended the
  // attribute, "extra" would be a fifth.
  EXPECT_EQ(4, parsed.rootAttributeCount());
  // Quotes are escaped in the element's text as well, where XML would allow them as they are, so
  // this fixes the exact spelling.
  EXPECT_TRUE(document.contains("<ogr:ID>a&quot; b=&quot;c&lt;/ogr:ID&gt;&lt;x&gt;&amp;amp;</ogr:ID>"))
      << document.toStdString();
}

TEST(PolygonGml, AnEmptyFootprintHasNoDocument) {
  const std::unique_ptr<MultiPolygon> empty = read<MultiPolygon>("MULTIPOLYGON EMPTY");
  // The whole failure text is compared, not just its beginning. An empty geometry has no extent
  // from which to fill the box.
  EXPECT_EQ(programmerError("Cannot write an empty polygon as GML"),
            failureOf([&] { PolygonTools::ToGML(empty.get(), "1", "a.xsd"); }));
}
